// The document's readers of a text's measure, the align commands and Create
// NC's toolpath, with texts whose characters have empty glyphs or whose
// glyphs are full circles: each reads the ink the outputs draw.
#include "document/tests/EditTestEnv.h"
#include "model/tests/InkStream.h"

#include "model/PlaneGeometry.h"
#include "model/StdText.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace doctest;

using texttest::InkStream;

namespace {

// Writes the text as DXF into an InkStream, whose minX, maxX, minY and maxY then give the extents
// of the strokes the text really outputs, not of the text's own measure.
InkStream inkOf(TextObject& t)
{
    InkStream ink;
    t.WriteDxf(&ink);
    return ink;
}

// 'A' a caret, 'B' empty, 'Q' one full circle 10 across.
const char* kFont = "17 65\n3 8 A 0 0 0 1 4 10 1 8 0\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n"
                    "-1\n-1\n2 10 Q 0 0 5 2 0 5 5 5\n";

} // namespace

// Loads two fonts, the small Circles font written from kFont and HersheySans from the stage
// directory, and sets a 300 by 200 workpiece at the origin so the placed texts lie on it.
class MeasureUsers : public EditEnv {
protected:
    void SetUp() override
    {
        EditEnv::SetUp();
        const std::string path = root + "/Circles.fnt";
        // The temporary stream is flushed and closed at the end of this statement, so the whole
        // font text is on disk before LoadFont reads it.
        std::ofstream(path) << kFont;
        // An ASSERT in SetUp stops the test before any case runs with a font that did not load.
        ASSERT_EQ(circles.LoadFont(path), 1);
        const auto hersheyPath = std::filesystem::path(TARNVIK_STAGE_DIR) / "FONTS" / "HersheySans.fnt";
        ASSERT_EQ(hershey.LoadFont(hersheyPath.string()), 1);
        workpiece().MoveTo(0, 0);
        workpiece().SetSize(300, 200);
    }

    // Places a stretched 80 by 15 text at (x, y) with the given selected and groupSelected flags;
    // the returned reference stays valid because the document owns the same heap object.
    StdText& add(const CTextFont& font, const char* text, double x, double y, int selected = 1, int coSelected = 0)
    {
        auto t = std::make_unique<StdText>(font, text, TextObject::LayoutStretch, &doc->m_defaultParams, 0.0);
        t->SetSize(80, 15);
        t->MoveTo(x, y);
        t->selected = selected;
        t->groupSelected = coSelected;
        // The reference is taken before the move, since t is empty afterwards.
        StdText& placed = *t;
        doc->AddObject(std::move(t));
        return placed;
    }

    CTextFont circles, hershey;
};

TEST_F(MeasureUsers, AlignLeftAndRightBringTheInkOntoTheReferences)
{
    struct Case {
        const char* name;
        const CTextFont* font;
        const char* reference;
        const char* target;
    };
    const Case cases[] = {
        {"empty glyphs", &hershey, "AAA", "\xb0" "AB\xdf"},
        {"full circles", &circles, "AAA", "QAQ"},
        {"empty glyphs and full circles", &circles, "QAA", "BQAB"},
    };
    for (const Case& c : cases) {
        for (bool leftEdge : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (leftEdge ? ", left" : ", right"));
            // Keeps only the first object, dropping the texts of the previous case so each case
            // aligns just its own pair.
            doc->Objects().resize(1);
            StdText& ref = add(*c.font, c.reference, 120, 100);
            // The reference becomes the view's current object; the target, selected and
            // co-selected, is the one the align commands move onto it.
            view.m_currentObject = &ref;
            StdText& target = add(*c.font, c.target, 20, 30, 1, 1);
            if (leftEdge)
                doc->AlignLeft();
            else
                doc->AlignRight();
            // Both sides are compared by their ink, so a leading or trailing empty glyph or a
            // circle glyph cannot pass through a measure that differs from the strokes drawn.
            const InkStream a = inkOf(ref), b = inkOf(target);
            if (leftEdge)
                EXPECT_NEAR(b.minX, a.minX, 1e-3);
            else
                EXPECT_NEAR(b.maxX, a.maxX, 1e-3);
        }
    }
}

TEST_F(MeasureUsers, CreateNcToolpathIsTheInkOfTheTexts)
{
    struct Case {
        const char* name;
        const CTextFont* font;
        const char* text;
    };
    const Case cases[] = {
        {"Stra\xdf" "e 20\xb0 in HersheySans", &hershey, "Stra\xdf" "e 20\xb0"},
        {"AAQ, a full circle last", &circles, "AAQ"},
        {"QBA, a full circle and an empty glyph", &circles, "QBA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->Objects().resize(1);
        StdText& t = add(*c.font, c.text, 100, 100);
        CreateNcDialogData seen;
        bool asked = false;
        // The runner stands in for the dialog: it copies the data CreateNC would show and cancels,
        // so the test can read the toolpath bounds.
        CTarnvik4Doc::SetCreateNcDialogRunner([&](CreateNcDialogData& data) {
            seen = data;
            asked = true;
            return platform::IDCANCEL;
        });
        doc->CreateNC();
        // Cleared in each case, since the runner captures this iteration's locals by reference.
        CTarnvik4Doc::SetCreateNcDialogRunner(nullptr);
        ASSERT_TRUE(asked);
        const InkStream ink = inkOf(t);
        // With a tool 3 across, for example, half is 1.5 and toolMinX must equal ink.minX - 1.5.
        const double half = t.params.ToolDia / 2.0;
        // The toolpath reaches half a tool beyond the ink, never back to the origin.
        EXPECT_NEAR(seen.toolMinX, ink.minX - half, 1e-6);
        EXPECT_NEAR(seen.toolMaxX, ink.maxX + half, 1e-6);
        EXPECT_NEAR(seen.toolMinY, ink.minY - half, 1e-6);
        EXPECT_NEAR(seen.toolMaxY, ink.maxY + half, 1e-6);
        // The text sits at (100, 100), so a minimum above 99 shows the box was not stretched back
        // to the origin.
        EXPECT_GT(seen.toolMinX, 99.0);
        EXPECT_GT(seen.toolMinY, 99.0);
    }
}
