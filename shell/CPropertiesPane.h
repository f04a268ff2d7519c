#pragma once
// The properties pane (dialog 324): the text, font, geometry, spacing and
// size-lock controls of the current object, the workpiece's shape list, and
// the Apply and Cancel buttons. The controls live in its control panel; the
// frame fills them and the view handles their notifications.

#include "shell/PanelControls.h"

#include <string>
#include <vector>

class CPropertiesPane : public PanelControls {
public:
    static constexpr int kFontList = 1010;
    static constexpr int kMaterialList = 1093;

    explicit CPropertiesPane(platform::ControlPanel& panel) : PanelControls(panel) {}

    // Empties the shape list, adds the two texts in this order and selects
    // the entry stored under "IDC_PROPPANE_COMBO_MATERIAL_TYPE" (0 when none).
    void FillMaterialTypes(const std::string& entry0, const std::string& entry1);
    // Selects the font of exactly that name; a name not in the list selects nothing.
    void SelectFont(const std::string& name);
    // The selected row of the font list (-1 for none) with its name and kind
    // (1 TrueType, 2 single-line font, -1 none).
    int GetSelectedFont(std::string& name, int& kind) const;
    // The kinds of the rows, in the order of the list.
    void SetFontKinds(std::vector<int> kinds) { m_fontKinds = std::move(kinds); }

private:
    std::vector<int> m_fontKinds;
};
