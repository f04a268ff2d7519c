// Every way a text is copied gives the text it copies: Paste, Cut and Paste
// and a favourite insert make a text laid out as its original, the same in
// every stored value but its place, and a save and reopen leave the copy
// where it was drawn.

#include "DocTestEnv.h"
#include "ScriptedViewHost.h"

#include "document/FavoritesStore.h"
#include "model/CMMDisplay.h"
#include "model/StdText.h"
#include "model/TrueTypeText.h"
#include "platform/TextCodec.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>

namespace {

using platform::Point;

// Serializes the object into a storing archive and returns the archive's bytes as a string.
std::string bytesOf(platform::Persistent& object)
{
    platform::Archive ar = platform::Archive::forStoring();
    object.Serialize(ar);
    return std::string(ar.bytes().begin(), ar.bytes().end());
}

// Two lowercase hex digits per byte, for example byte 10 gives "0a". The buffer holds the two
// digits and the terminator.
std::string hex(const std::string& bytes)
{
    std::string out;
    char digits[4];
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        out += digits;
    }
    return out;
}

// The object's stored values by name, without its place (the selection
// flag, the repaint rectangle, X and Y and the frame's device points). Numbers
// are shown to the given significant digits: 17 for an exact copy, fewer for
// a favourite, whose store keeps six decimals. An exact copy is also compared
// byte for byte in everything its record holds after the frame.
std::map<std::string, std::string> recordWithoutPlace(TextObject& object, int digits)
{
    // Keys are field names; the map keeps them sorted, so differences() lists them in a stable
    // order.
    std::map<std::string, std::string> fields;
    // %.*g prints value to the given significant digits: 0.1 prints as "0.10000000000000001" with
    // 17 digits and as "0.1" with 7.
    auto number = [&](const std::string& name, double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        fields[name] = text;
    };
    // Flags and integer fields are widened to double, so one formatter handles every value.
    const std::pair<const char*, double> values[] = {
        {"movable", object.movable},
        {"shown", object.shown},
        {"W", object.W},
        {"H", object.H},
        {"kind", object.kind},
        {"angle", object.angle},
        {"endAngle", object.endAngle},
        {"radius", object.radius},
        {"onArc", object.onArc},
        {"mirrorX", object.mirrorX},
        {"mirrorY", object.mirrorY},
        {"layoutFlags", object.layoutFlags},
        {"boxWidth", object.boxWidth},
        {"ratioWH", object.ratioWH},
        {"ratioHW", object.ratioHW},
        {"ToolDia", object.params.ToolDia},
        {"CharSpace", object.params.CharSpace},
        {"ToolNr", object.params.ToolNr},
        {"DepthZ", object.params.DepthZ},
        {"FastHeightZ", object.params.FastHeightZ},
        {"FeedXY", object.params.FeedXY},
        {"FeedZ", object.params.FeedZ},
        {"Speed", object.params.Speed},
        {"frame angle", object.frame.angle},
        {"frame endAngle", object.frame.endAngle},
        {"frame radius", object.frame.radius},
        {"frame width", object.frame.width},
        {"frame height", object.frame.height},
        {"frame aspectWH", object.frame.aspectWH},
        {"frame aspectHW", object.frame.aspectHW},
        {"frame isArc", object.frame.isArc},
        {"frame keepAspect", object.frame.keepAspect},
        {"frame handleSize", object.frame.handleSize}};
    for (const auto& [name, value] : values)
        number(name, value);
    // The dynamic_cast chooses the kind-specific fields. Single-line text adds its font file,
    // scales and arc use; TrueType text adds its face and each glyph's values, keyed by glyph
    // index.
    if (const auto* single = dynamic_cast<const StdText*>(&object)) {
        fields["text"] = single->text;
        fields["font"] = single->FontFileName();
        number("xScale", single->xScale);
        number("yScale", single->yScale);
        number("usesArcs", single->usesArcs);
        number("startOffset", single->startOffset);
    } else if (const auto* tt = dynamic_cast<const TrueTypeText*>(&object)) {
        // Wide text is converted to UTF-8 so it compares as a string.
        fields["text"] = platform::wideToUtf8(tt->text);
        fields["font"] = tt->FaceName();
        number("maxGlyphHeight", tt->maxGlyphHeight);
        number("linesPerSpline", tt->linesPerSpline);
        for (size_t i = 0; i < tt->glyphs.size(); ++i) {
            const CFontTecken& g = *tt->glyphs[i];
            const std::string at = "glyph " + std::to_string(i) + " ";
            for (const auto& [name, value] : std::initializer_list<std::pair<const char*, double>>{
                     {"width", g.width}, {"scaleX", g.scaleX}, {"scaleY", g.scaleY},
                     {"angle", g.angle}, {"offsetX", g.offsetX}, {"offsetY", g.offsetY}})
                number(at + name, value);
        }
    }
    // The byte comparison applies only at full precision, since favourites are not expected to
    // match exactly.
    if (digits >= 17) {
        constexpr size_t kFrameAt = 128;
        const std::string whole = bytesOf(object);
        // The bytes before kFrameAt, and the frame's own serialized record after it, are skipped;
        // only the rest of the record is compared as hex.
        fields["record after the frame"] = hex(whole.substr(kFrameAt + bytesOf(object.frame).size()));
    }
    return fields;
}

// The fields in which the copy differs from its original, each with both values.
std::string differences(const std::map<std::string, std::string>& copy,
                        const std::map<std::string, std::string>& original)
{
    std::string out;
    // Walks the original's fields. A field missing from the copy is shown as "none"; fields only
    // the copy has are not reported. An empty result means the two match.
    for (const auto& [name, value] : original) {
        const auto it = copy.find(name);
        if (it == copy.end() || it->second != value)
            out += name + ": copy " + (it == copy.end() ? "none" : it->second) + ", original " + value + "\n";
    }
    return out;
}

struct Kind {
    const char* name;
    // Makes the text through the new-text wizard's view operations.
    std::function<bool(CTarnvik4View&, const std::string& trueTypeFace)> make;
};

// The angle passed as the last argument of the vertical kind.
const double kVertical = 3 * std::numbers::pi / 2;

// Nine ways to make a text. The single-line kinds use the two .fnt fonts the fixture copies in;
// the TrueType kinds use the fixture's first TrueType face.
const Kind kKinds[] = {
    {"single-line straight",
     [](CTarnvik4View& v, const std::string&) {
         return v.CreateWizardText(L"AB", "HersheySans.fnt", 0, 1, false, false, 10, 20, 10, 40, 0);
     }},
    {"single-line vertical",
     [](CTarnvik4View& v, const std::string&) {
         return v.CreateWizardText(L"AB", "HersheySans.fnt", 0, 8, false, false, 60, 70, 10, 40, kVertical);
     }},
    {"single-line at an angle",
     [](CTarnvik4View& v, const std::string&) {
         return v.CreateWizardText(L"AB", "HersheySans.fnt", 0, 4, false, false, 10, 20, 10, 40, 0.5);
     }},
    {"single-line box",
     [](CTarnvik4View& v, const std::string&) {
         return v.CreateWizardText(L"AB", "HersheySans.fnt", 0, 2, false, false, 10, 20, 10, 40, 0);
     }},
    {"single-line on an arc",
     [](CTarnvik4View& v, const std::string&) {
         return v.CreateWizardArcText(L"AB", "HersheySans.fnt", 0, true, 1, false, false, 100, 100, 50, 10, 0.5, 2);
     }},
    {"single-line on an arc, counter-clockwise",
     [](CTarnvik4View& v, const std::string&) {
         // This kind differs from the previous one only in the boolean that the name calls the
         // direction.
         return v.CreateWizardArcText(L"AB", "HersheySans.fnt", 0, false, 1, false, false, 100, 100, 50, 10, 0.5, 2);
     }},
    {"single-line in a font with arcs",
     [](CTarnvik4View& v, const std::string&) {
         return v.CreateWizardText(L"AB", "bearing-arcs.fnt", 0, 1, false, false, 10, 20, 10, 40, 0);
     }},
    {"TrueType straight",
     [](CTarnvik4View& v, const std::string& face) {
         return v.CreateWizardText(L"Ab", face, 1, 1, false, false, 10, 20, 10, 40, 0);
     }},
    {"TrueType on an arc",
     [](CTarnvik4View& v, const std::string& face) {
         return v.CreateWizardArcText(L"Ab", face, 1, true, 1, false, false, 100, 100, 50, 10, 0.5, 2);
     }},
};

class CopiesTest : public doctest::DocEnv {
protected:
    void SetUp() override
    {
        DocEnv::SetUp();
        answerUnits(platform::IDOK, 1);
        // Both fonts must be in the program's FONTS folder before any kind is made, since the
        // kinds name them by file.
        std::filesystem::copy_file(std::string(TARNVIK_STAGE_DIR) + "/FONTS/HersheySans.fnt",
                                   programDir + "/FONTS/HersheySans.fnt");
        std::filesystem::copy_file(std::string(TARNVIK_TEST_DATA) + "/FONTS/bearing-arcs.fnt",
                                   programDir + "/FONTS/bearing-arcs.fnt");
        doc = std::make_unique<CTarnvik4Doc>();
        wire(*doc, view);
        view.AttachWindow(&host);
        doc->OnNewDocument();
        // Snapping is off on both the display and the document, so placements are not moved onto a
        // grid.
        theDisplay.snap = 0;
        doc->m_gridSnap = 0;
        doc->m_undoRecording = true;
        ASSERT_FALSE(doc->TrueTypeFonts().empty()) << "the set-up installs TrueType fonts";
        // The first installed TrueType face is the one the TrueType kinds use.
        face = doc->TrueTypeFonts().front()->faceName;
    }

    void TearDown() override
    {
        // The document goes before the environment is torn down.
        doc.reset();
        DocEnv::TearDown();
    }

    void wire(CTarnvik4Doc& d, CTarnvik4View& v)
    {
        // Links the document, view and frame in both directions and gives the view an 800 by 600
        // client area.
        v.AttachDocument(&d);
        v.AttachFrame(&frame);
        d.AttachView(&v);
        d.AttachFrame(&frame);
        v.OnSize(800, 600);
    }

    // Every kind and every copy path appends its new text, so the last object is always the
    // newest.
    TextObject* last(CTarnvik4Doc& d) { return d.GetObjectAt(d.GetObjectCount() - 1); }

public:
    // Carries the clipboard's copies to the right and puts them down.
    void paste()
    {
        host.pointer = Point{300, 300};
        // A fresh event source, so events left over from an earlier paste cannot end this one.
        host.script = platform::ScriptedEventSource();
        // The pointer starts at (300,300), moves and clicks at (340,330), so the copies are put
        // down away from the originals.
        host.script.move(340, 330).add(platform::LoopEvent{platform::LoopEventKind::LeftButtonDown, 340, 330});
        doc->PasteSelection();
    }

protected:
    std::unique_ptr<CTarnvik4Doc> doc;
    CTarnvik4View view;
    doctest::SelectionFrame frame;
    doctest::ScriptedViewHost host;
    std::string face;
};

struct CopyPath {
    const char* name;
    // Significant digits in which the copy equals its original.
    int digits;
    // Copies the current text; the copy is the document's last object.
    std::function<void(CopiesTest&, CTarnvik4Doc&)> copy;
};

TEST_F(CopiesTest, ACopyIsItsOriginalButForItsPlaceAndStaysWhereItWasDrawn)
{
    const CopyPath paths[] = {
        {"paste", 17,
         [](CopiesTest& t, CTarnvik4Doc& d) {
             d.CopySelection();
             t.paste();
         }},
        {"cut and paste", 17,
         [](CopiesTest& t, CTarnvik4Doc& d) {
             d.OnEditCut();
             t.paste();
         }},
        {"favourite insert", 7,
         [](CopiesTest&, CTarnvik4Doc& d) {
             // The current text is stored as a favourite and then rebuilt from the settings store,
             // whose numbers hold six decimals; hence 7 digits for this path.
             AddFavorite(d.GetObjectAt(d.GetObjectCount() - 1));
             std::unique_ptr<TextObject> made = MakeFavorite(SettingsSnapshot(2), GetFavoriteCount(), d, d.m_linesBezier, d.m_defaultParams);
             ASSERT_NE(made, nullptr);
             made->MoveTo(made->X + 12.5, made->Y - 7.25);
             d.AddObject(std::move(made));
         }},
    };
    // Opened again the way File Open does it, in one document for every file.
    auto reopened = start();
    int n = 0;
    for (const CopyPath& path : paths) {
        for (const Kind& kind : kKinds) {
            SCOPED_TRACE(std::string(path.name) + ", " + kind.name);
            // A new document for each case, so the original and its copy are the last objects.
            doc->OnNewDocument();
            ASSERT_TRUE(kind.make(view, face));
            TextObject& original = *last(*doc);
            // Extents are measured before the record is taken, so both the record and
            // drawnOriginal reflect the current layout.
            original.UpdateRect();
            const auto expected = recordWithoutPlace(original, path.digits);
            const CDoubleRect drawnOriginal = original.measuredExtents;
            const double originalX = original.X, originalY = original.Y;

            path.copy(*this, *doc);
            TextObject& copy = *last(*doc);
            // The copy must have moved; a copy lying on its original would hide a lost place.
            EXPECT_TRUE(copy.X != originalX || copy.Y != originalY);
            // An empty string means no stored value differs apart from the place.
            EXPECT_EQ(differences(recordWithoutPlace(copy, path.digits), expected), "");
            // Drawn as its original, moved by as much as its place.
            copy.UpdateRect();
            const CDoubleRect drawn = copy.measuredExtents;
            // Tolerance follows the path's precision: 1e-9 for exact copies, 1e-5 for favourites.
            const double near = path.digits >= 17 ? 1e-9 : 1e-5;
            // The drawing's offset from the text's X and Y must be the same as the original's, so
            // the copy is drawn as the original moved with its place.
            EXPECT_NEAR(drawn.left - copy.X, drawnOriginal.left - originalX, near);
            EXPECT_NEAR(drawn.top - copy.Y, drawnOriginal.top - originalY, near);

            // Saved and opened again, the copy stands where it was drawn.
            const std::string file = root + "/copy" + std::to_string(++n) + ".vrl5";
            ASSERT_TRUE(doc->OnSaveDocument(file));
            // One reopened document loads every saved file in turn, as File Open would.
            ASSERT_TRUE(reopened->doc->OnOpenDocument(file));
            ASSERT_EQ(reopened->doc->GetObjectCount(), doc->GetObjectCount());
            TextObject& back = *last(*reopened->doc);
            back.UpdateRect();
            // After reopening, the extents match the drawn copy to 1e-9 on all four sides for
            // every path, favourites included.
            EXPECT_NEAR(back.measuredExtents.left, drawn.left, 1e-9);
            EXPECT_NEAR(back.measuredExtents.right, drawn.right, 1e-9);
            EXPECT_NEAR(back.measuredExtents.top, drawn.top, 1e-9);
            EXPECT_NEAR(back.measuredExtents.bottom, drawn.bottom, 1e-9);
        }
    }
}

} // namespace
