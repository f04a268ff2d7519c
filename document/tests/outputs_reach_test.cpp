// Every output of the document refuses a number no machine can reach: the
// DXF export, the RIT drawing and its machining file, the machining file of
// Create NC and the printed page. A text whose strokes hold such a number is
// built here directly (a font loader would refuse its font), so that the
// outputs' own guard is what is tried.

#include "DocTestEnv.h"

#include "document/CDXFStream.h"
#include "document/MachiningFile.h"
#include "platform/TextCodec.h"
#include "shared/LangText.h"

#include <cmath>
#include <map>
#include <functional>
#include <limits>

namespace fs = std::filesystem;
using doctest::readBytes;

namespace {

// A text of one glyph: a move, a line, and then the stroke under test, given
// to each output as the glyph renderer gives it.
class StrokesText : public TextObject {
public:
    // LineTo makes the third stroke a line from (10.25, 12.2) to the given point. PointArc makes
    // it an arc whose start, end and centre are all (10.25, 12.2): radius 0, under the 0.0001 the
    // outputs accept.
    enum Stroke { LineTo, PointArc };
    StrokesText(Stroke stroke, double x, double y) : stroke_(stroke), x_(x), y_(y)
    {
        // The object carries the kind of a standard text and a 30 by 20 size, so the document
        // takes it as one of its texts.
        kind = KindStdText;
        W = 30;
        H = 20;
    }
    const char* className() const override { return "StrokesText"; }
    const char* GetText() const override { return "A"; }
    void SetSize(double w, double h) override
    {
        W = w;
        H = h;
    }
    // A move to (10.0, 12.2), a cut to (10.25, 12.2), then the stroke under test. The first two
    // strokes stay well within reach, so only the third can be refused. ArcCCW with offset (0, 0)
    // puts the centre on the current point, which is also the arc's end.
    void WriteDxf(COutputStream* s) override
    {
        s->MoveTo(10.0, 12.2);
        s->PenDown(-0.5);
        s->LineTo(10.25, 12.2);
        if (stroke_ == LineTo)
            s->LineTo(x_, y_);
        else
            s->ArcCCW(10.25, 12.2, 0.0, 0.0);
        s->PenUp(2.0);
    }
    // The same strokes as RIT elements: each element names its start, which is the first line's
    // end.
    void WriteRit(model::RitTarget* rit) override
    {
        rit->AddLine({10.0, 12.2}, {10.25, 12.2});
        if (stroke_ == LineTo)
            rit->AddLine({10.25, 12.2}, {x_, y_});
        else
            rit->AddArc(true, {10.25, 12.2}, {10.25, 12.2}, {10.25, 12.2});
    }
    // The character's name comes before its moves, as the machining file expects. Then a fast
    // travel to the origin at height 5.0, the short cut at depth -0.5, and the stroke under test.
    void WriteBea(model::BeaTarget* bea) override
    {
        bea->WriteBeaText("A");
        bea->WriteBeaFastTravel(10.0, 12.2, 5.0);
        bea->WriteBeaLine(10.25, 12.2, -0.5);
        if (stroke_ == LineTo)
            bea->WriteBeaLine(x_, y_, -0.5);
        else
            bea->WriteBeaArc_XYZ(0, 10.25, 12.2, -0.5, 10.25, 12.2);
    }

private:
    // x_ and y_ are read only for LineTo; PointArc ignores them.
    Stroke stroke_;
    double x_, y_;
};

// Uses the real post library, so Create NC's temporary machining file goes through the output's
// own guard.
class OutputsReach : public doctest::DocEnv {
protected:
    void SetUp() override
    {
        DocEnv::SetUp();
        useRealPostLibrary();
        fs::create_directories(root + "/out");
    }
    void TearDown() override
    {
        CTarnvik4Doc::SetCreateNcDialogRunner(nullptr);
        // The first test switches the boxes to Swedish; resetting here keeps later tests in
        // English.
        WriteLanguage("ENG");
        DocEnv::TearDown();
    }
    // The files of the output folder with their bytes.
    std::map<std::string, std::string> outFiles()
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(root + "/out"))
            files[entry.path().filename().string()] = readBytes(entry.path().string());
        return files;
    }
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST_F(OutputsReach, EveryOutputRefusesANumberNoMachineCanReach)
{
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    // Each output's file is seeded with known bytes, so a refused write that still replaced or
    // removed it shows.
    const std::map<std::string, std::string> before = {{"plate.dxf", "the DXF before"},
                                                       {"plate.rit", "the drawing before"},
                                                       {"plate.bea", "the machining file before"},
                                                       {"plate.nc", "the NC program before"}};
    const std::string out = root + "/out/";
    const std::wstring outW = platform::utf8ToWide(out);
    const auto refused = [](const std::wstring& path) {
        return L"The file is not written: \n" + path
               + L" \nIt would hold a coordinate no machine can reach: a number that is not finite or lies beyond "
                 L"1000000, or an arc of a radius under 0.0001. A file of that name before it is kept.";
    };
    // Create NC writes its machining file in the per-user temporary folder named by the uid. That
    // path, not the chosen .nc, is the one its refusal names.
    const std::wstring tempBea = platform::utf8ToWide(root + "/tarnvik-" + std::to_string(::getuid()) + "/tempbea.zek");
    const struct {
        const char* name;
        std::function<void()> run;
        std::vector<std::wstring> boxes;
    } outputs[] = {
        {"the DXF export",
         [&] {
             hook.answerFileDialogs({out + "plate.dxf"});
             doc.ExportDxf();
         },
         {refused(outW + L"plate.dxf")}},
        {"the drawing and its machining file",
         [&] {
             // The machining file beside the drawing is written first, so its refusal box comes
             // before the drawing's.
             hook.answerFileDialogs({out + "plate.rit"});
             doc.SaveDrawing();
         },
         {refused(outW + L"plate.bea"), refused(outW + L"plate.rit")}},
        {"Create NC",
         [&] {
             answerCreateNcWithFanuc();
             hook.answerFileDialogs({out + "plate.nc"});
             doc.CreateNC();
         },
         // The machining file's own box, then the one that says no NC program follows.
         {refused(tempBea), L"Could not create temporary BEA file required for postprocessing"}},
        {"printing", [&] { doc.TextsWithinReach(); },
         {L"The page is not printed: a text holds a coordinate no machine can reach: a number that is not finite or "
          L"lies beyond 1000000, or an arc of a radius under 0.0001."}},
    };
    // 1e300 is finite but beyond 1000000; its x of 159.75 stays in range, so the y alone is out of
    // reach.
    const struct {
        const char* name;
        StrokesText::Stroke stroke;
        double x, y;
    } strokes[] = {
        {"a line to NaN", StrokesText::LineTo, kNaN, 12.2},
        {"a line to infinity", StrokesText::LineTo, 10.0, kInf},
        {"a line to 1e300", StrokesText::LineTo, 159.75, 1e300},
        {"an arc whose start, end and centre are one point", StrokesText::PointArc, 0, 0},
    };
    for (const auto& s : strokes) {
        SCOPED_TRACE(s.name);
        // Object 0 is kept and every later one removed, so each stroke is tried on its own.
        for (int i = 1; i < doc.GetObjectCount(); ++i)
            doc.GetObjectAt(i)->selected = 1;
        doc.RemoveSelected();
        doc.AddObject(std::make_unique<StrokesText>(s.stroke, s.x, s.y));
        for (const auto& o : outputs) {
            SCOPED_TRACE(o.name);
            // The folder is rebuilt and reseeded for every output, so one output's leftovers
            // cannot hide another's.
            fs::remove_all(root + "/out");
            fs::create_directories(root + "/out");
            for (const auto& [name, bytes] : before)
                doctest::writeBytes(out + name, bytes);
            hook.clear();
            o.run();
            // Exact equality: a missing, extra or reordered box fails.
            EXPECT_EQ(hook.boxTexts(), o.boxes);
            EXPECT_EQ(outFiles(), before) << "a file was replaced, or one left beside them";
        }
    }

    // The same box in Swedish.
    WriteLanguage("SVE");
    hook.clear();
    // Only the DXF box and the printing box are checked in Swedish.
    hook.answerFileDialogs({out + "plate.dxf"});
    doc.ExportDxf();
    EXPECT_EQ(hook.boxTexts(),
              std::vector<std::wstring>{L"Filen skrivs inte: \n" + outW
                                        + L"plate.dxf \nDen skulle f\u00e5 en koordinat som ingen maskin kan n\u00e5: "
                                          L"ett tal som inte \u00e4r \u00e4ndligt eller ligger bortom 1000000, eller "
                                          L"en b\u00e5ge med en radie under 0.0001. En tidigare fil med det namnet beh\u00e5lls."});
    hook.clear();
    doc.TextsWithinReach();
    EXPECT_EQ(hook.boxTexts(),
              std::vector<std::wstring>{L"Sidan skrivs inte ut: en text har en koordinat som ingen maskin kan n\u00e5: "
                                        L"ett tal som inte \u00e4r \u00e4ndligt eller ligger bortom 1000000, eller en "
                                        L"b\u00e5ge med en radie under 0.0001."});
}

// Within the reach every output writes as before.
TEST_F(OutputsReach, NumbersWithinTheReachAreWritten)
{
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    // Both coordinates lie exactly on the bound of 1000000, and they must still be written: only
    // numbers beyond it are refused.
    doc.AddObject(std::make_unique<StrokesText>(StrokesText::LineTo, -1000000.0, 1000000.0));
    // Two answers are queued: ExportDxf takes the first, SaveDrawing the second.
    hook.answerFileDialogs({root + "/out/plate.dxf", root + "/out/plate.rit"});
    doc.ExportDxf();
    doc.SaveDrawing();
    // TextsWithinReach answers true here and shows no box.
    EXPECT_TRUE(doc.TextsWithinReach());
    EXPECT_TRUE(hook.boxTexts().empty()) << platform::wideToUtf8(hook.boxTexts().front());
    // The line's end is written with six decimals and CRLF lines, as group 11 (x) and then group
    // 21 (y).
    EXPECT_NE(readBytes(root + "/out/plate.dxf").find("-1000000.000000\r\n21\r\n1000000.000000"), std::string::npos);
    EXPECT_TRUE(fs::exists(root + "/out/plate.rit"));
    // The machining file is written beside the drawing under the same stem.
    EXPECT_TRUE(fs::exists(root + "/out/plate.bea"));
}
