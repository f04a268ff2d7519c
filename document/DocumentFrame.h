#pragma once
// What the document and the view ask of the main window: its caption, the
// pane fills, the font list of the properties pane, the ribbon's edits, the
// language refresh and the status bar. The main frame implements it; tests
// use a recording stand-in.

#include <string>

namespace shared {
class RibbonEdits;
}
class TextObject;
class CTarnvik4Doc;

class DocumentFrame {
public:
    virtual ~DocumentFrame() = default;
    // The window caption, exactly as given (Windows-1252).
    virtual void SetFrameTitle(const std::string& title) = 0;
    // The CAM-parameter pane and the properties pane show the object.
    virtual void UpdateCamParamPane(TextObject* object) = 0;
    virtual void UpdatePropertiesPane(TextObject* object) = 0;
    // Fills the properties pane's font list from the document's fonts.
    virtual void FillPropertiesFontList(CTarnvik4Doc& document) = 0;
    // The ribbon (null before it exists).
    virtual shared::RibbonEdits* Ribbon() = 0;
    // Re-applies every language text of ribbon and panes.
    virtual void UpdateLanguageTexts() = 0;
    // Shows a world position in the status bar.
    virtual void SetStatusPosition(double x, double y) = 0;
    // Repaints the view (the whole client area).
    virtual void InvalidateView() = 0;
};
