#pragma once
// What the numeric-entry helpers need of a dialog, a pane or the ribbon: the
// windows that show them implement these (on Qt in the program, plain maps
// in tests). Texts are Windows-1252 bytes, as the dialogs' other texts.

#include <string>

namespace platform {

// A dialog or pane whose controls are addressed by their numeric ids.
class DialogItems {
public:
    virtual ~DialogItems() = default;
    // The control's text; "" when there is no such control.
    virtual std::string GetItemText(int id) const = 0;
    // The control's text as wide text (the windows may hold characters
    // beyond Windows-1252; this default widens the narrow text).
    virtual std::wstring GetItemTextW(int id) const;
    virtual void SetItemText(int id, const std::string& text) = 0;
    // Empties and hides the list control oldId and puts an editable drop-down
    // combo box with the id newId in its place (same rectangle, the standard
    // GUI font).
    virtual void ReplaceWithEditableCombo(int oldId, int newId) = 0;
};

// The ribbon's elements, found by command id among the visible elements.
class RibbonEdits {
public:
    virtual ~RibbonEdits() = default;
    virtual bool HasElement(int commandId) const = 0;
    virtual std::string GetEditText(int commandId) const = 0;
    virtual void SetEditText(int commandId, const std::string& text) = 0;
    // The spin arrow whose click is sending the edit's command: kSpinDown or
    // kSpinUp; kSpinNone for a typed value confirmed with Enter (and for an
    // edit without arrows).
    static constexpr int kSpinNone = 0, kSpinDown = 1, kSpinUp = 2;
    virtual int PressedSpinArrow(int commandId) const = 0;
    // The element's label (the text that names it on the ribbon).
    virtual std::string GetLabel(int commandId) const = 0;
};

} // namespace platform
