#pragma once
// The properties pane (dialog 324): the text, font, geometry, spacing and
// size-lock controls of the current object, the workpiece's shape list, and
// the Apply and Cancel buttons. The controls live in its control panel; the
// font list is the owner-drawn font combo standing in the place of control
// 1010. The frame fills the controls and the view handles their
// notifications.

#include "shell/PanelControls.h"

#include <functional>
#include <string>

class CFontCombo;
class CTarnvik4Doc;

class CPropertiesPane : public PanelControls {
public:
    static constexpr int kFontList = 1010;
    static constexpr int kMaterialList = 1093;

    // Puts the font combo in the place of the panel's control 1010; its
    // choices go to the notify handler as a selection change of 1010.
    CPropertiesPane(platform::ControlPanel& panel, std::function<void(int, int, int)> notify);

    CFontCombo& FontCombo() const { return *m_fontCombo; }

    // Empties the shape list, adds the two texts in this order and selects
    // the entry stored under "IDC_PROPPANE_COMBO_MATERIAL_TYPE" (0 when none).
    void FillMaterialTypes(const std::string& entry0, const std::string& entry1);
    // Fills the font list from the document's TrueType and single-line fonts.
    void FillFonts(const CTarnvik4Doc& document);
    // Selects the font of exactly that name; a name not in the list selects
    // nothing and clears the list's text.
    void SelectFont(const std::string& name);
    // The selected row of the font list (-1 for none) with its name and its
    // kind (the font list's row type).
    int GetSelectedFont(std::string& name, int& kind) const;

    // Control 1010 is the font combo.
    void ShowItem(int id, bool visible) override;
    bool IsItemVisible(int id) const override;
    void EnableItem(int id, bool enabled) override;
    bool IsItemEnabled(int id) const override;

private:
    CFontCombo* m_fontCombo = nullptr;
};
