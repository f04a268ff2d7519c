#pragma once
// The editing commands' sandbox: the document sandbox with a main frame that
// has ribbon edits, a document that counts its recorded changes, and texts
// placed and selected by the test.

#include "document/tests/DocTestEnv.h"

#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "platform/DialogItems.h"

#include <cstdlib>
#include <map>

namespace doctest {

// The ribbon's edits as plain texts.
class FakeRibbon : public platform::RibbonEdits {
public:
    bool HasElement(int id) const override { return edits.count(id) != 0; }
    std::string GetEditText(int id) const override
    {
        auto it = edits.find(id);
        return it == edits.end() ? std::string() : it->second;
    }
    void SetEditText(int id, const std::string& text) override { edits[id] = text; }
    std::string GetLabel(int id) const override { return "label " + std::to_string(id); }
    int PressedSpinArrow(int id) const override { return pressed.count(id) ? pressed.at(id) : kSpinNone; }
    // The user's typing, as the edit gets it.
    void Type(int id, const std::string& text)
    {
        edits[id] = text;
        pressed[id] = kSpinNone;
    }
    // The arrow whose click the next command of the edit comes from.
    void Spin(int id, bool up) { pressed[id] = up ? kSpinUp : kSpinDown; }

    std::map<int, std::string> edits;
    std::map<int, int> pressed;
};

class RibbonFrame : public RecordingFrame {
public:
    // The grid step edits and the scale value edit.
    RibbonFrame() { ribbon.edits = {{32796, ""}, {32798, ""}, {32808, "100"}}; }
    platform::RibbonEdits* Ribbon() override { return &ribbon; }
    void UpdatePropertiesPane(TextObject* object) override
    {
        RecordingFrame::UpdatePropertiesPane(object);
        shownInProperties = object;
    }
    FakeRibbon ribbon;
    TextObject* shownInProperties = nullptr;
};

// Counts every change the editing commands record (each is an undo snapshot).
class CountingDoc : public CTarnvik4Doc {
public:
    void SetModifiedFlag(bool modified) override
    {
        if (modified)
            ++recorded;
        CTarnvik4Doc::SetModifiedFlag(modified);
    }
    int recorded = 0;
};

class EditEnv : public DocEnv {
protected:
    void SetUp() override
    {
        DocEnv::SetUp();
        answerUnits(platform::IDOK, 1);
        useStrokeFont();
        doc = std::make_unique<CountingDoc>();
        view.AttachDocument(doc.get());
        view.AttachFrame(&frame);
        doc->AttachView(&view);
        doc->AttachFrame(&frame);
        view.OnSize(800, 600);
        doc->OnNewDocument();
        theDisplay.snap = 0;
        doc->recorded = 0;
    }

    void TearDown() override
    {
        doc.reset();
        DocEnv::TearDown();
    }

    // A single-line text "AB" stretched to w x h at (x, y).
    TextObject& addText(double x, double y, double w, double h, int selected = 1, int coSelected = 0)
    {
        auto text = std::make_unique<StdText>(*doc->StrokeFonts().front(), "AB", &doc->m_defaultParams);
        text->SetSize(w, h);
        text->MoveTo(x, y);
        text->selected = selected;
        text->groupSelected = coSelected;
        TextObject& placed = *text;
        doc->AddObject(std::move(text));
        return placed;
    }

    TextObject& workpiece() { return *doc->GetObjectAt(0); }

    CTarnvik4View view;
    RibbonFrame frame;
    std::unique_ptr<CountingDoc> doc;
};

} // namespace doctest
