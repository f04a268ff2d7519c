/*
 * Builds one test fixture from a fresh document, a view, a SelectionFrame and a ScriptedViewHost,
 * each attached to the others. It then pins the display to a fixed origin, width and client size
 * and turns off both display and grid snapping, so that world and client coordinates are
 * predictable. Tests place texts through addText and turn an object's frame centre into a client
 * pixel with bodyOf. TearDown frees the document first, before the base environment goes.
 */
#pragma once
// Document, view, a recording frame and a scripted window, with texts
// placed at known spots and snapping off.

#include "DocTestEnv.h"
#include "ScriptedViewHost.h"

#include "model/CMMDisplay.h"
#include "model/StdText.h"

namespace doctest {

class InteractionTest : public DocEnv {
protected:
    void SetUp() override
    {
        DocEnv::SetUp();
        useStrokeFont();
        doc = std::make_unique<CTarnvik4Doc>();
        view.AttachDocument(doc.get());
        view.AttachFrame(&frame);
        view.AttachWindow(&host);
        doc->AttachView(&view);
        doc->AttachFrame(&frame);
        view.OnSize(800, 600);
        doc->OnNewDocument();
        // The display mapping is set after OnNewDocument, and UpdateAllObjects comes last, so
        // every object is refreshed against this mapping and not the default one.
        theDisplay.x0 = -50;
        theDisplay.y0 = -50;
        theDisplay.width = 500;
        theDisplay.SetClientSize(800, 600);
        theDisplay.snap = 0;
        doc->m_gridSnap = 0;
        doc->UpdateAllObjects();
    }

    void TearDown() override
    {
        // The document is freed while the base environment it was created under still stands.
        // Otherwise it would outlive the view, frame and host, which the fixture declares after
        // it.
        doc.reset();
        DocEnv::TearDown();
    }

    TextObject* addText(const char* text, double x, double y, bool select = false)
    {
        // Each text is 40 x 20 in world units. Its rectangle is refreshed after the move and the
        // resize, so the frame matches the new place at once.
        auto t = std::make_unique<StdText>(*doc->StrokeFonts().front(), text, &doc->m_defaultParams);
        t->MoveTo(x, y);
        t->SetSize(40.0, 20.0);
        t->UpdateRect();
        t->selected = select ? 1 : 0;
        // The raw pointer is taken before the move, because t is empty afterwards. The document
        // owns the text from then on.
        TextObject* raw = t.get();
        doc->AddObject(std::move(t));
        return raw;
    }

    // The middle of an object's frame body in client pixels.
    static platform::Point bodyOf(const TextObject& object)
    {
        const CDoublePoint c = object.frame.GetCenter();
        // The cast truncates toward zero, so a centre at 12.7 gives pixel 12.
        return platform::Point{static_cast<int32_t>(c.x), static_cast<int32_t>(c.y)};
    }

    std::unique_ptr<CTarnvik4Doc> doc;
    CTarnvik4View view;
    SelectionFrame frame;
    ScriptedViewHost host;
};

} // namespace doctest
