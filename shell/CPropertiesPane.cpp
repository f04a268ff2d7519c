#include "shell/CPropertiesPane.h"

#include "shared/SettingsStore.h"

void CPropertiesPane::FillMaterialTypes(const std::string& entry0, const std::string& entry1)
{
    int stored = 0;
    if (!ReadSettingInt(1, "IDC_PROPPANE_COMBO_MATERIAL_TYPE", &stored))
        stored = 0;
    platform::ControlPanel& panel = Panel();
    panel.ResetContent(kMaterialList);
    panel.AddString(kMaterialList, entry0);
    panel.AddString(kMaterialList, entry1);
    panel.SetCurSel(kMaterialList, stored == 1 ? 1 : 0);
}

void CPropertiesPane::SelectFont(const std::string& name)
{
    platform::ControlPanel& panel = Panel();
    const int count = panel.GetCount(kFontList);
    for (int i = 0; i < count; ++i) {
        if (panel.GetLBText(kFontList, i) == name) {
            panel.SetCurSel(kFontList, i);
            return;
        }
    }
    panel.SetCurSel(kFontList, -1);
}

int CPropertiesPane::GetSelectedFont(std::string& name, int& kind) const
{
    const platform::ControlPanel& panel = Panel();
    const int index = panel.GetCurSel(kFontList);
    name.clear();
    kind = -1;
    if (index < 0)
        return index;
    name = panel.GetLBText(kFontList, index);
    if (index < static_cast<int>(m_fontKinds.size()))
        kind = m_fontKinds[static_cast<size_t>(index)];
    return index;
}
