/*
 * Wraps the properties panel, putting an owner-drawn font combo in the place of control 1010 and
 * routing that id's show, enable and query calls to the combo while other ids go to PanelControls.
 * It also fills the workpiece shape list from the stored setting and fills, selects and reads
 * fonts through the combo.
 */
#include "shell/CPropertiesPane.h"

#include "document/CTarnvik4Doc.h"
#include "platform/CommandDispatcher.h"
#include "shared/SettingsStore.h"
#include "shell/CFontCombo.h"

CPropertiesPane::CPropertiesPane(platform::ControlPanel& panel, std::function<void(int, int, int)> notify)
    : PanelControls(panel)
{
    m_fontCombo = new CFontCombo(&panel);
    m_fontCombo->setObjectName(QStringLiteral("PropertiesFontCombo"));
    // Sorted, with a preview 70 pixels high to the left of the list.
    m_fontCombo->m_ownerDraw = true;
    m_fontCombo->m_previewHeight = 70;
    m_fontCombo->m_maxPreviewWidth = 470;
    m_fontCombo->m_previewRight = false;
    // Without a control 1010 the combo is created but never placed in the panel.
    if (QWidget* plain = panel.control(kFontList)) {
        plain->hide();
        panel.AddControl(m_fontCombo, panel.Place(kFontList));
    }
    // notify is captured by copy; an empty one makes selection changes go nowhere.
    m_fontCombo->m_onSelChange = [notify] {
        if (notify)
            notify(kFontList, platform::kNotifySelChange, 0);
    };
}

void CPropertiesPane::ShowItem(int id, bool visible)
{
    if (id == kFontList)
        m_fontCombo->setVisible(visible);
    else
        PanelControls::ShowItem(id, visible);
}

bool CPropertiesPane::IsItemVisible(int id) const
{
    // isHidden reads the combo's own flag, not whether the panel around it is shown.
    return id == kFontList ? !m_fontCombo->isHidden() : PanelControls::IsItemVisible(id);
}

void CPropertiesPane::EnableItem(int id, bool enabled)
{
    if (id == kFontList)
        m_fontCombo->setEnabled(enabled);
    else
        PanelControls::EnableItem(id, enabled);
}

bool CPropertiesPane::IsItemEnabled(int id) const
{
    return id == kFontList ? m_fontCombo->isEnabled() : PanelControls::IsItemEnabled(id);
}

void CPropertiesPane::FillMaterialTypes(const std::string& entry0, const std::string& entry1)
{
    int stored = 0;
    if (!ReadSettingInt(1, "IDC_PROPPANE_COMBO_MATERIAL_TYPE", &stored))
        stored = 0;
    platform::ControlPanel& panel = Panel();
    panel.ResetContent(kMaterialList);
    panel.AddString(kMaterialList, entry0);
    panel.AddString(kMaterialList, entry1);
    // A stored 1 selects the second entry; any other value, or no setting, the first.
    panel.SetCurSel(kMaterialList, stored == 1 ? 1 : 0);
}

void CPropertiesPane::FillFonts(const CTarnvik4Doc& document)
{
    m_fontCombo->Fill(&document.TrueTypeFonts(), &document.StrokeFonts());
}

void CPropertiesPane::SelectFont(const std::string& name) { m_fontCombo->SelectFont(name); }

int CPropertiesPane::GetSelectedFont(std::string& name, int& kind) const
{
    name.clear();
    const int row = m_fontCombo->GetFontSel();
    kind = m_fontCombo->GetItemType(row);
    // With no selection the name stays empty.
    if (row >= 0)
        m_fontCombo->GetItemText(row, name);
    return row;
}
