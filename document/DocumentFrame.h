#pragma once
// What the document and the view ask of the main window: its caption, the
// pane fills, the font list of the properties pane, the ribbon's edits, the
// language refresh and the status bar. The main frame implements it; tests
// use a recording stand-in.

#include <string>

namespace platform {
class RibbonEdits;
}
class TextObject;
class CTarnvik4Doc;
class PaneControls;

class DocumentFrame {
public:
    virtual ~DocumentFrame() = default;
    // The window caption, exactly as given.
    virtual void SetFrameTitle(const std::wstring& title) = 0;
    // The CAM-parameter pane and the properties pane show the object.
    virtual void UpdateCamParamPane(TextObject* object) = 0;
    virtual void UpdatePropertiesPane(TextObject* object) = 0;
    // Fills the properties pane's font list from the document's fonts.
    virtual void FillPropertiesFontList(CTarnvik4Doc& document) = 0;
    // The ribbon (null before it exists).
    virtual platform::RibbonEdits* Ribbon() = 0;
    // Re-applies every language text of ribbon and panes.
    virtual void UpdateLanguageTexts() = 0;
    // Shows a world position in the status bar.
    virtual void SetStatusPosition(double x, double y) = 0;
    // Repaints the view (the whole client area).
    virtual void InvalidateView() = 0;

    // ---- the panes, as the view's and the selection's handlers use them ----
    // The controls of the properties pane and of the CAM-parameter pane
    // (null while they do not exist).
    virtual PaneControls* PropertiesControls() { return nullptr; }
    virtual PaneControls* CamControls() { return nullptr; }
    // The flag that enables Apply and Cancel of both panes (0 or 1).
    virtual int GetPaneModified() const { return 0; }
    virtual void SetPaneModified(int) {}
    // The number of selected objects the last selection gesture left.
    virtual int GetSelectionCount() const { return 0; }
    virtual void SetSelectionCount(int) {}
    // True while the properties pane is being filled from an object.
    virtual bool IsFillingProperties() const { return false; }
    // "*" on the CAM labels of the parameters in which the selected texts
    // differ, in the order tool diameter, cutting depth, feed XY, feed Z,
    // rapid height, rotation, spindle speed, tool number; all false takes
    // every mark away.
    virtual void MarkChangedCamParams(bool, bool, bool, bool, bool, bool, bool, bool) {}
    // Enables or disables the properties pane's editing controls all alike.
    virtual void EnablePropertiesControls(bool) {}
    // The properties pane's font list: selects the font of that name (or
    // nothing when there is none); the selected font's index, name and kind.
    virtual void SelectFontInList(const std::string&) {}
    virtual int GetSelectedFont(std::string& name, int& kind) const
    {
        name.clear();
        kind = -1;
        return -1;
    }
    // Gives the keyboard focus back to the view.
    virtual void FocusView() {}
    // Both panes empty, their fields disabled: there is no current object.
    virtual void ClearPanes() {}
    // Whether both panes were last filled from this object (a frame without
    // panes shows any).
    virtual bool PanesShow(const TextObject*) const { return true; }
    // The ribbon's and the panes' command states, at once.
    virtual void UpdateCommandStates() {}
};
