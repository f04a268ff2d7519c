// The background drawing read through the drawing-file library: RIT and DXF
// files, the missing library and export, files that do not open, the shown
// flag, the commands' states and "Set background origin".

#include "DocTestEnv.h"

#include "document/BackgroundDrawing.h"
#include "document/CTextRitFile.h"
#include "korsbeld/Reasons.h"
#include "model/CMMDisplay.h"
#include "platform/CommandDispatcher.h"
#include "platform/DynamicLibrary.h"
#include "platform/RecordingSurface.h"
#include "platform/TextCodec.h"
#include "shared/LangText.h"

#include <cmath>
#include <numbers>

namespace {

using doctest::DocEnv;
constexpr double kPi = std::numbers::pi;

// Each test starts a fresh program in which the drawing-file library has been forgotten and is
// absent from the program folder until the test copies a build of it in.
class BackgroundDrawingTest : public DocEnv {
protected:
    void SetUp() override
    {
        DocEnv::SetUp();
        // Forgetting before start() keeps a library loaded by an earlier test from being reused,
        // so a test without installLibrary really runs without the library.
        background::ForgetLibraryForTests();
        program = start();
    }
    void TearDown() override
    {
        // The program goes before the library is forgotten, so nothing still holds the library
        // when it is released.
        program.reset();
        background::ForgetLibraryForTests();
        DocEnv::TearDown();
    }
    void installLibrary()
    {
        // Copies the full library into the program folder; overwrite_existing lets a test install
        // it over a file that is already there.
        std::filesystem::copy_file(std::string(TARNVIK_STAGE_DIR) + "/libKorsbeld.so", programDir + "/libKorsbeld.so",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::string file(const std::string& name, const std::string& bytes)
    {
        // Files are written under root, which is not the program folder, so a drawing is never
        // mistaken for the library.
        const std::string path = root + "/" + name;
        doctest::writeBytes(path, bytes);
        return path;
    }
    static std::string dxf(const std::string& entities)
    {
        // Wraps group-code and value lines in a minimal ENTITIES section with ENDSEC and EOF;
        // dxf("") gives a valid file with no entities.
        return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
    }
    // The element that is a line from (x1, y1) to (x2, y2), or null.
    static const CRitData* findLine(const CRitFile& d, double x1, double y1, double x2, double y2)
    {
        // Coordinates are compared exactly, so callers pass only values the file holds exactly,
        // such as small integers; the first match is returned.
        for (size_t i = 0; i < d.GetCount(); ++i) {
            const CRitData& e = d.GetAt(i);
            if (e.IsLine() && e.startX == x1 && e.startY == y1 && e.endX == x2 && e.endY == y2)
                return &e;
        }
        return nullptr;
    }
    CTarnvik4View& view() { return program->view; }

    std::unique_ptr<Program> program;
};

TEST_F(BackgroundDrawingTest, MissingLibraryIsReportedAndTriedAgainNextTime)
{
    // One LINE whose codes 10/20 give its start (0,0) and codes 11/21 give its end (1,1).
    const std::string path = file("a.dxf", dxf("  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"));
    // The missing library yields false, one message box and no background.
    EXPECT_FALSE(background::LoadBackgroundFile(view(), path));
    EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{L"Can't load Korsbeld.dll"});
    EXPECT_FALSE(view().HasBackground());
    installLibrary();
    // The same call succeeds once the library exists, so the earlier failure was not remembered.
    EXPECT_TRUE(background::LoadBackgroundFile(view(), path));
    EXPECT_EQ(view().m_background->GetCount(), 1u);
}

TEST_F(BackgroundDrawingTest, MissingExportIsNamed)
{
    // This build of the library lacks one export, and the box names that function.
    std::filesystem::copy_file(std::string(KORSBELD_STUB_DIR) + "/partial/libKorsbeld.so", programDir + "/libKorsbeld.so");
    EXPECT_FALSE(background::LoadBackgroundFile(view(), file("a.dxf", dxf(""))));
    EXPECT_EQ(hook.boxTexts(),
              std::vector<std::wstring>{L"Can't load function AllDrawGetEllipseObj() from Korsbeld.dll"});
    EXPECT_FALSE(view().HasBackground());
}

// A small file that places a large ellipse 40,000 times would need hundreds of millions of lines:
// it is refused with the library's reason and the background shown before stays. The library's
// bound is set to a few ellipses' chords, which the third passes, in the tests' build of the
// library (the shipped one has no such setting).
TEST_F(BackgroundDrawingTest, DrawingBeyondTheChordBoundKeepsTheEarlierBackground)
{
    std::filesystem::copy_file(std::string(KORSBELD_STUB_DIR) + "/chord-bound/libKorsbeld.so",
                               programDir + "/libKorsbeld.so");
    // A one-line background is loaded first, so there is an earlier drawing that the refusal must
    // leave in place.
    ASSERT_TRUE(background::LoadBackgroundFile(view(), file("a.dxf", dxf("  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"))));
    platform::DynamicLibrary library; // the copy the program loaded
    // The library is opened by the same path, so the setter reaches the copy the program is using.
    ASSERT_TRUE(library.loadPath(programDir + "/libKorsbeld.so")) << library.errorText();
    const auto setBound = library.function<void (*)(size_t)>("AllDrawSetEllipseChordBoundForTests");
    ASSERT_NE(setBound, nullptr) << library.errorText();
    // Lowers the bound to 10,000 chords for the rest of this test.
    setBound(10'000);
    // The guard's destructor puts 0 back even when an ASSERT returns early, so later tests get the
    // library's usual bound.
    struct UsualBoundAfter {
        void (*set)(size_t);
        ~UsualBoundAfter() { set(0); }
    } usualAfter{setBound};
    const CTextRitFile* before = background::Drawing(view());
    // Block E holds one full ellipse (centre 0,0, major axis end 1,000,000, ratio 0.5, parameters
    // 0 to 2π); the INSERT places it in 200 columns by 200 rows with spacing 1 (codes 70/71 and
    // 44/45), so 40,000 times.
    const std::string many =
        "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nE\n 10\n0\n 20\n0\n"
        "  0\nELLIPSE\n 10\n0\n 20\n0\n 11\n1000000\n 21\n0\n 40\n0.5\n 41\n0\n 42\n6.283185307179586\n"
        "  0\nENDBLK\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
        "  0\nINSERT\n  2\nE\n 10\n0\n 20\n0\n 70\n200\n 71\n200\n 44\n1\n 45\n1\n  0\nENDSEC\n  0\nEOF\n";
    EXPECT_FALSE(background::LoadBackgroundFile(view(), file("many.dxf", many)));
    ASSERT_EQ(hook.boxTexts().size(), 1u);
    // rfind(..., 0) == 0 checks that the box text begins with the fixed line; the library's reason
    // follows it.
    EXPECT_EQ(hook.boxTexts()[0].rfind(L"Can't open drawing file.\n", 0), 0u);
    EXPECT_NE(hook.boxTexts()[0].find(L"2,000,000"), std::wstring::npos);
    // Pointer equality shows the earlier drawing object was kept and not replaced.
    EXPECT_EQ(background::Drawing(view()), before);
    // The kept drawing still holds its single line.
    EXPECT_EQ(before->GetCount(), 1u);
}

// An ellipse that the library cannot give (its chords lie beyond the range of
// numbers) is passed over without a word; the rest of the drawing loads.
TEST_F(BackgroundDrawingTest, UnreadableEllipseIsPassedOver)
{
    installLibrary();
    // The ellipse's centre and axis are both 1e308, so its far points would be near 2e308 and
    // exceed the double range; the line and the circle around it are ordinary.
    const std::string path = file("a.dxf", dxf("  0\nLINE\n 10\n0\n 20\n0\n 11\n10\n 21\n0\n"
                                                "  0\nELLIPSE\n 10\n1e308\n 20\n0\n 11\n1e308\n 21\n0\n 40\n0.5\n"
                                                "  0\nCIRCLE\n 10\n20\n 20\n0\n 40\n5\n"));
    ASSERT_TRUE(background::LoadBackgroundFile(view(), path));
    EXPECT_TRUE(hook.boxes().empty());
    const CTextRitFile* d = background::Drawing(view());
    // Two elements: the line and the circle. The ellipse adds nothing and raises no box.
    ASSERT_EQ(d->GetCount(), 2u);
    EXPECT_NE(findLine(*d, 0, 0, 10, 0), nullptr);
    // The shown flag is set because the load added elements.
    EXPECT_EQ(view().m_backgroundShown, 1);
}

TEST_F(BackgroundDrawingTest, RitDrawingComesBackElementForElement)
{
    installLibrary();
    CRitFile rit;
    // The elements are written with CRitFile and read back through the library, so the check
    // covers both directions.
    rit.AddLine(CDoublePoint(1, 2), CDoublePoint(30, 40));
    rit.AddArcByAngles(1, CDoublePoint(10, 10), kPi / 2, 0.0, 5.0); // clockwise quarter
    rit.AddCircle(false, CDoublePoint(-5, -6), 7.0);
    rit.AddPoint(CDoublePoint(8, 9));
    const std::string path = root + "/plan.rit";
    ASSERT_TRUE(rit.Write(path));

    ASSERT_TRUE(background::LoadBackgroundFile(view(), path));
    EXPECT_TRUE(hook.boxes().empty());
    CTextRitFile* d = background::Drawing(view());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->GetCount(), 4u);
    EXPECT_NE(findLine(*d, 1, 2, 30, 40), nullptr);
    int arcs = 0, circles = 0, points = 0;
    for (size_t i = 0; i < d->GetCount(); ++i) {
        const CRitData& e = d->GetAt(i);
        if (e.IsPoint()) {
            ++points;
            EXPECT_EQ(e.startX, 8);
            EXPECT_EQ(e.startY, 9);
        } else if (e.IsArc() && std::fabs(std::fabs(e.sweep) - 2 * kPi) < 1e-9) {
            ++circles;
            EXPECT_GT(e.sweep, 0);
            EXPECT_EQ(e.lengthOrRadius, 7.0);
            EXPECT_EQ(e.centreX, -5);
        } else if (e.IsArc()) {
            ++arcs;
            // The clockwise quarter comes back with a negative sweep of -π/2.
            EXPECT_NEAR(e.sweep, -kPi / 2, 1e-12);
            EXPECT_NEAR(e.startX, 10, 1e-9);
            EXPECT_NEAR(e.startY, 15, 1e-9);
            EXPECT_NEAR(e.endX, 15, 1e-9);
            EXPECT_NEAR(e.endY, 10, 1e-9);
        }
    }
    EXPECT_EQ(arcs, 1);
    EXPECT_EQ(circles, 1);
    EXPECT_EQ(points, 1);
    EXPECT_EQ(view().m_backgroundShown, 1);
}

TEST_F(BackgroundDrawingTest, DxfDrawingWithEllipseAsLineSegments)
{
    installLibrary();
    // A line (0,0)-(100,0), an arc of radius 10 from 0 to 90 degrees, a circle of radius 5 at
    // (50,50), and an ellipse centred at (0,0) with semi-axes 20 and 10 (major axis end (20,0),
    // ratio 0.5).
    const std::string path = file("plan.dxf", dxf("  0\nLINE\n 10\n0\n 20\n0\n 11\n100\n 21\n0\n"
                                                  "  0\nARC\n 10\n0\n 20\n0\n 40\n10\n 50\n0\n 51\n90\n"
                                                  "  0\nCIRCLE\n 10\n50\n 20\n50\n 40\n5\n"
                                                  "  0\nELLIPSE\n 10\n0\n 20\n0\n 11\n20\n 21\n0\n 40\n0.5\n"));
    auto& d = platform::commands();
    background::RegisterCommands(view());
    // Command 32816, later used to hide the background, and command 32826 stay disabled while
    // there is no background.
    EXPECT_FALSE(d.query(32816).enabled);
    EXPECT_FALSE(d.query(32826).enabled);
    // Queues the file the next file dialog returns, so command 32815 loads this path without user
    // input.
    hook.answerFileDialogs({path});
    ASSERT_TRUE(d.dispatch(32815));
    ASSERT_EQ(hook.dialogs().size(), 1u);
    EXPECT_EQ(hook.dialogs()[0].title, L"Select drawing file (dxf, dwg or rit)");
    EXPECT_EQ(hook.dialogs()[0].initialFolder, programDir);
    CTextRitFile* bg = background::Drawing(view());
    ASSERT_NE(bg, nullptr);
    // More than seven elements: the line, arc and circle plus more than four segments for the
    // ellipse.
    ASSERT_GT(bg->GetCount(), 3u + 4u);
    EXPECT_NE(findLine(*bg, 0, 0, 100, 0), nullptr);
    size_t ellipseLines = 0;
    for (size_t i = 0; i < bg->GetCount(); ++i) {
        const CRitData& e = bg->GetAt(i);
        // Every line except the one from (0,0) to (100,0) is an ellipse chord.
        if (e.IsLine() && !(e.startY == 0 && e.endY == 0 && e.endX == 100)) {
            ++ellipseLines;
            // Each chord ends on x²/400 + y²/100 = 1; for example, an end at (20,0) gives 400/400
            // + 0 = 1.
            EXPECT_NEAR(e.endX * e.endX / 400 + e.endY * e.endY / 100, 1.0, 1e-9);
        }
    }
    // Everything except the line, the arc and the circle is a chord, so the ellipse produced
    // nothing but lines.
    EXPECT_EQ(ellipseLines, bg->GetCount() - 3);
    EXPECT_TRUE(d.query(32816).enabled);
    EXPECT_EQ(d.query(32816).check, 1);
    EXPECT_TRUE(d.query(32826).enabled);

    // Drawn in light red; hidden again by "View background".
    platform::RecordingSurface surface;
    bg->Draw(surface);
    ASSERT_FALSE(surface.calls().empty());
    // Every pen the drawing uses is light red (238,128,128).
    for (const auto& call : surface.calls())
        EXPECT_EQ(call.pen.colour, platform::Rgb(238, 128, 128));
    d.dispatch(32816);
    EXPECT_EQ(view().m_backgroundShown, 0);
    EXPECT_EQ(d.query(32816).check, 0);
    // The dispatcher from platform::commands() outlives this test, so the view's target is removed
    // before the view is destroyed.
    d.removeTarget(platform::CommandTarget::View);
}

TEST_F(BackgroundDrawingTest, PointsOnlyAndEmptyDrawings)
{
    installLibrary();
    // An empty drawing still loads and becomes the background, with zero elements.
    ASSERT_TRUE(background::LoadBackgroundFile(view(), file("empty.dxf", dxf(""))));
    ASSERT_TRUE(view().HasBackground());
    EXPECT_EQ(view().m_background->GetCount(), 0u);
    EXPECT_EQ(view().m_backgroundShown, 0); // nothing added: the flag stays

    // One POINT at (1,2) counts as an element and sets the shown flag.
    ASSERT_TRUE(background::LoadBackgroundFile(view(), file("points.dxf", dxf("  0\nPOINT\n 10\n1\n 20\n2\n"))));
    EXPECT_EQ(view().m_background->GetCount(), 1u);
    EXPECT_EQ(view().m_backgroundShown, 1);
    platform::RecordingSurface surface;
    background::Drawing(view())->Draw(surface);
    EXPECT_TRUE(surface.calls().empty()); // points are not drawn
}

TEST_F(BackgroundDrawingTest, FileThatDoesNotOpenKeepsTheDrawingShown)
{
    installLibrary();
    ASSERT_TRUE(background::LoadBackgroundFile(view(), file("a.dxf", dxf("  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"))));
    const CRitFile* before = view().m_background.get();
    // A DWG signature, an RIT signature with nothing after it, and plain text. Each must fail with
    // one box and leave the earlier drawing in place.
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"plan.dwg", "AC1032"},
                                      {"broken.rit", "ZEK.Hovmarke.RIT...."},
                                      {"text.dxf", "not a drawing\n"}}) {
        // Boxes are cleared on each pass, so the size check counts only this file's box.
        hook.clear();
        EXPECT_FALSE(background::LoadBackgroundFile(view(), file(name, bytes)));
        ASSERT_EQ(hook.boxes().size(), 1u) << name;
        EXPECT_EQ(hook.boxes()[0].text.rfind(L"Can't open drawing file.\n", 0), 0u) << name;
        EXPECT_EQ(view().m_background.get(), before);
    }
    // Cancelling the dialog changes nothing either.
    hook.clear();
    // The dialog form of loading, with no file chosen, must also leave the background alone.
    background::LoadBackgroundDrawing(view());
    EXPECT_EQ(view().m_background.get(), before);
    EXPECT_TRUE(hook.boxes().empty());
}

// A drawing the library refuses says why in the user's language: every reason
// the library can give has its Swedish text, and the refusals show it.
TEST_F(BackgroundDrawingTest, RefusedDrawingSaysWhyInSwedish)
{
    // Swedish is selected before any text is looked up.
    WriteSettingString(1, "Language", "SVE");
    // Every reason the library can return must have a translation that differs from the reason
    // itself.
    for (const char* reason : korsbeld::reason::kAll) {
        std::string swedish;
        EXPECT_TRUE(TranslateText(reason, &swedish)) << reason;
        EXPECT_NE(swedish, reason);
    }
    installLibrary();
    namespace r = korsbeld::reason;
    // The RIT signature followed by header bytes the reader accepts, so cut.rit fails on its cut
    // token and not on its header.
    const std::string ritHeader = std::string("ZEK.Hovmarke.RIT") + std::string(4, '\0') + '\x01';
    const struct {
        const char* name;
        std::string bytes; // none: the file does not exist
        const char* reason;
    } cases[] = {
        {"plan.dwg", "AC1032", r::kDwg},
        {"absent.dxf", {}, r::kCannotOpen},
        {"text.dxf", "not a drawing\n", r::kDxfNotText},
        {"nosection.dxf", "  0\nEOF\n", r::kDxfNoSection},
        {"plain.rit", "hello", r::kRitNoHeader},
        {"cut.rit", ritHeader + "\x01\x02", r::kRitTokenCut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hook.clear();
        // An empty byte string means no file is written, so absent.dxf does not exist when it is
        // loaded.
        const std::string path = c.bytes.empty() ? root + "/" + c.name : file(c.name, c.bytes);
        EXPECT_FALSE(background::LoadBackgroundFile(view(), path));
        ASSERT_EQ(hook.boxes().size(), 1u);
        // The whole box must match: the fixed first line plus the translated reason converted from
        // code page 1252 to wide text.
        EXPECT_EQ(hook.boxTexts()[0], L"Can't open drawing file.\n" + platform::cp1252ToWide(GetLangText(c.reason)));
    }
}

TEST_F(BackgroundDrawingTest, SetOriginPutsTheClickedCornerOnTheWorldOrigin)
{
    installLibrary();
    ASSERT_TRUE(background::LoadBackgroundFile(
        view(), file("a.dxf", dxf("  0\nLINE\n 10\n10\n 20\n20\n 11\n30\n 21\n20\n"))));
    view().m_mode = 0;
    // The command switches the view to mode 15, keeps mode 0 as the previous mode and sets cursor
    // kind 1.
    background::OnViewBtnRitbkgrndorigin(view());
    EXPECT_EQ(view().m_mode, 15);
    EXPECT_EQ(view().m_previousMode, 0);
    EXPECT_EQ(view().m_cursorKind, 1);
    // Clicking (10,20), the line's start, gives offsets -10 and -20, which move that point onto
    // the world origin.
    background::SetOriginAt(view(), 10, 20);
    CTextRitFile* d = background::Drawing(view());
    EXPECT_EQ(d->m_offsetX, -10);
    EXPECT_EQ(d->m_offsetY, -20);
    // The view's stored background and Drawing() are the same object, so the offset shows through
    // both.
    EXPECT_EQ(view().m_background->m_offsetX, -10);
    // The elements keep the file's coordinates; the drawing starts at the origin.
    EXPECT_NE(findLine(*d, 10, 20, 30, 20), nullptr);
    platform::RecordingSurface surface;
    d->Draw(surface);
    ASSERT_FALSE(surface.calls().empty());
    // The first point drawn is the line's start, so it must land within one pixel of the device
    // position of world (0,0).
    const auto& first = surface.calls().front().points.front();
    EXPECT_NEAR(first.x, theDisplay.ToDeviceX(0), 1.0);
    EXPECT_NEAR(first.y, theDisplay.ToDeviceY(0), 1.0);
}

} // namespace
