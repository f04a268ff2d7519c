/*
 * Serves as the view's window in tests. Events come from a script, drawing goes to a recording
 * surface, and the pointer sits wherever the test puts it. Each repaint request, capture and
 * cursor change is counted or kept for later checks. The surfaces field counts acquires minus
 * releases, so a loop that pairs them leaves it at zero. SelectionFrame stands in for the document
 * frame and keeps what the selection code tells it: the pane objects, the status position, the
 * selection count and the last eight cam-parameter marks.
 */
#pragma once
// The view's window for tests of the mouse handling and the modal loops:
// scripted events, a recording surface, a pointer position set by the test,
// and counts of the repaint requests.

#include "document/CTarnvik4Doc.h"
#include "document/CTarnvik4View.h"
#include "document/DocumentFrame.h"
#include "document/ViewWindowHost.h"
#include "platform/RecordingSurface.h"
#include "platform/ScriptedEventSource.h"

#include <array>
#include <vector>

namespace doctest {

class ScriptedViewHost : public ViewWindowHost {
public:
    platform::EventSource& events() override { return script; }
    platform::DrawSurface& acquireSurface() override
    {
        // Each acquire raises the count and each release lowers it, so a nonzero value after a
        // call means a surface was never released.
        ++surfaces;
        return surface;
    }
    void releaseSurface(platform::DrawSurface&) override { --surfaces; }
    // The window spans 800 x 600, the client size the fixtures give the view.
    platform::Rect windowRect() const override { return platform::Rect{100, 50, 900, 650}; }
    platform::Point cursorPosition() const override { return pointer; }
    void setCursor(model::FrameCursor) override {}
    void InvalidateRect(const platform::Rect& rect, bool) override
    {
        ++invalidations;
        // Every rectangle is kept in order, so a test can check both how many repaints were asked
        // for and where.
        invalidated.push_back(rect);
    }
    void ShowCursorKind(int kind) override { cursorKind = kind; }
    void SetCapture() override
    {
        // captured shows the current state, and captures counts every SetCapture. A test can still
        // see that capture was taken after it was released again.
        captured = true;
        ++captures;
    }
    void ReleaseCapture() override { captured = false; }

    platform::ScriptedEventSource script;
    platform::RecordingSurface surface;
    platform::Point pointer{};
    int surfaces = 0;
    int invalidations = 0;
    std::vector<platform::Rect> invalidated;
    int cursorKind = 0;
    bool captured = false;
    int captures = 0;
};

// A frame that keeps what the selection code tells the panes.
class SelectionFrame : public DocumentFrame {
public:
    void SetFrameTitle(const std::wstring&) override {}
    void UpdateCamParamPane(TextObject* object) override { camShown = object; }
    void UpdatePropertiesPane(TextObject* object) override { propertiesShown = object; }
    void FillPropertiesFontList(CTarnvik4Doc&) override {}
    // No ribbon, so code that reads ribbon edits gets nothing from this frame.
    platform::RibbonEdits* Ribbon() override { return nullptr; }
    void UpdateLanguageTexts() override {}
    void SetStatusPosition(double x, double y) override
    {
        statusX = x;
        statusY = y;
    }
    void InvalidateView() override { ++invalidations; }
    int GetPaneModified() const override { return paneModified; }
    void SetPaneModified(int flag) override { paneModified = flag; }
    int GetSelectionCount() const override { return selectionCount; }
    void SetSelectionCount(int count) override { selectionCount = count; }
    void MarkChangedCamParams(bool a, bool b, bool c, bool d, bool e, bool f, bool g, bool h) override
    {
        // Only the last call's flags are kept, in argument order. markCalls shows how many calls
        // came before.
        marks = {a, b, c, d, e, f, g, h};
        ++markCalls;
    }
    void EnablePropertiesControls(bool enable) override { propertiesEnabled = enable; }

    TextObject* camShown = nullptr;
    TextObject* propertiesShown = nullptr;
    double statusX = 0, statusY = 0;
    int invalidations = 0;
    // paneModified starts at 1, so a test sees 0 only if the code clears it.
    int paneModified = 1;
    int selectionCount = 0;
    std::array<bool, 8> marks{};
    int markCalls = 0;
    // Starts enabled, so a false here can only come from the code under test.
    bool propertiesEnabled = true;
};

} // namespace doctest
