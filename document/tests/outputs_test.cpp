// The document's outputs: DXF stream and export (bytes from the entity and
// frame tables), the machining file's calls against the recording stand-in
// of zekpp, the RIT drawing beside its machining file, the simulator start
// files (bytes from their tables), the narrow NC road and Create NC.

#include "DocTestEnv.h"
#include "platform/tests/UnusualFiles.h"

#include "TestWatchdog.h"

#include "document/CDXFStream.h"
#include "document/MachiningFile.h"
#include "document/NcOutput.h"
#include "model/StdText.h"
#include "platform/DynamicLibrary.h"
#include "model/CMMDisplay.h"
#include "platform/RecordingSurface.h"
#include "platform/ReplacingFile.h"
#include "platform/TextCodec.h"
#include "platform/WaitCursor.h"
#include "shared/LangText.h"
#include "shared/SettingsFile.h"

#include <clocale>
#include <cmath>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sstream>

namespace fs = std::filesystem;
using doctest::readBytes;

namespace {

const std::string kStubDir = ZEKPP_STUB_DIR;

std::string Lines(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* line : lines)
        out += std::string(line) + "\r\n";
    return out;
}

class OutputsTest : public doctest::DocEnv {
protected:
    // The recording stand-in of zekpp as the program folder's library.
    void useStub(const std::string& variant = "full")
    {
        fs::copy_file(kStubDir + "/" + variant + "/libzekpp.so", programDir + "/libzekpp.so");
        ASSERT_TRUE(stub_.loadPath(programDir + "/libzekpp.so")) << stub_.errorText();
        stub_.function<void (*)()>("StubReset")();
    }
    std::vector<std::string> calls()
    {
        std::vector<std::string> lines;
        std::istringstream in(stub_.function<const char* (*)()>("StubLog")());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void stubResult(const char* name, int result, const std::string& text = "")
    {
        stub_.function<void (*)(const char*, int, const char*)>("StubSet")(name, result, text.c_str());
    }
    StdText& addText(CTarnvik4Doc& doc, const char* text, double x, double y)
    {
        auto std = std::make_unique<StdText>(*doc.StrokeFonts().front(), text, &doc.m_defaultParams);
        std->MoveTo(x, y);
        std->SetSize(40.0, 10.0);
        StdText& ref = *std;
        doc.AddObject(std::move(std));
        return ref;
    }
    std::string tempFolder() { return root + "/tarnvik-" + std::to_string(::getuid()); }

    platform::DynamicLibrary stub_;
};

} // namespace

// ---- DXF ------------------------------------------------------------------------------------

TEST(DxfStream, EntitiesAsTheTablesGiveThem)
{
    const std::string path = (fs::temp_directory_path() / ("dxf-" + std::to_string(::getpid()) + ".dxf")).string();
    {
        CDXFStream dxf(path);
        ASSERT_FALSE(dxf.Failed());
        dxf.SetFixed(6);
        dxf.SetFeeds(1, 2, 3);
        dxf.SetTool(4);
        dxf.PenUp(2.0);
        dxf.MoveTo(10.0, 0.0);                     // writes nothing
        dxf.PenDown(-1.0);
        dxf.ArcCCW(0.0, 10.0, -10.0, 0.0);         // quarter arc about the origin
        dxf.ArcCW(10.0, 0.0, 0.0, -10.0);          // the same arc drawn back
        dxf.LineTo(-3.25, 12.5);
        dxf.ArcCW(-3.25, 12.5, 1.0, 0.0);          // end = start: a circle
        dxf.ArcCCW(-4.25, 13.5, 0.0, 1.0);         // from the bottom of a circle about (-3.25, 13.5) to its left
        EXPECT_EQ(dxf.CurrentX(), -4.25);
    }
    const std::string expected = Lines({
        "0", "ARC", "8", "LAYER1", "10", "0.000000", "20", "0.000000", "40", "10.000000", "50", "0.000000", "51",
        "90.000000",
        "0", "ARC", "8", "LAYER1", "10", "0.000000", "20", "0.000000", "40", "10.000000", "50", "0.000000", "51",
        "90.000000",
        "0", "LINE", "8", "LAYER1", "10", "10.000000", "20", "0.000000", "11", "-3.250000", "21", "12.500000",
        "0", "CIRCLE", "8", "LAYER1", "10", "-2.250000", "20", "12.500000", "40", "1.000000",
        "0", "ARC", "8", "LAYER1", "10", "-3.250000", "20", "13.500000", "40", "1.000000", "50", "270.000000", "51",
        "180.000000",
    });
    EXPECT_EQ(readBytes(path), expected);
    fs::remove(path);
}

TEST(DxfStream, NormalizeDegrees)
{
    const struct {
        double in, out;
    } cases[] = {{0, 0}, {359.5, 359.5}, {360, 0}, {725, 5}, {-90, 270}, {-720, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(NormalizeDegrees(c.in), c.out) << c.in;
}

TEST(DxfStream, UnwritableFileIsTheFailedState)
{
    CDXFStream dxf("/nonexistent-folder/x.dxf");
    EXPECT_TRUE(dxf.Failed());
    dxf.LineTo(1, 2); // nothing happens
}

TEST_F(OutputsTest, DxfExportWritesFrameAndTheTextsEntities)
{
    useStrokeFont();
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    const std::string path = root + "/out.dxf";

    // The workpiece alone: the message, no dialog.
    doc.ExportDxf();
    ASSERT_EQ(hook.boxTexts().size(), 1u);
    EXPECT_EQ(hook.boxTexts()[0], L"There are no texts to create dxf file of.");
    EXPECT_TRUE(hook.dialogs().empty());

    addText(doc, "AB", 20.0, 30.0);
    hook.answerFileDialogs({std::nullopt, path});
    doc.ExportDxf(); // cancelled
    EXPECT_FALSE(fs::exists(path));
    // A comma-decimal locale changes nothing in the file.
    const std::string oldLocale = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "sv_SE.UTF-8"), nullptr) << "scripts/setup makes sv_SE.UTF-8";
    doc.ExportDxf();
    std::setlocale(LC_NUMERIC, oldLocale.c_str());
    ASSERT_EQ(hook.dialogs().size(), 2u);
    EXPECT_EQ(hook.dialogs()[1].filter, L"DFX Filer (*.dxf)|*.dxf||");
    EXPECT_EQ(hook.dialogs()[1].title, L"Save DXF");
    EXPECT_EQ(hook.dialogs()[1].initialName, "newText.dxf");

    const std::string bytes = readBytes(path);
    const std::string head
        = Lines({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1003", "0", "ENDSEC", "0", "SECTION", "2",
                 "ENTITIES"});
    const std::string tail = Lines({"0", "ENDSEC", "0", "EOF"});
    ASSERT_GT(bytes.size(), head.size() + tail.size());
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
    const std::string entities = bytes.substr(head.size(), bytes.size() - head.size() - tail.size());
    EXPECT_NE(entities.find("0\r\nLINE\r\n8\r\nLAYER1\r\n10\r\n"), std::string::npos);
    EXPECT_EQ(entities.find(','), std::string::npos);
    EXPECT_EQ(entities.find("\n\n"), std::string::npos);
}

TEST_F(OutputsTest, DxfExportThatCannotBeWrittenIsReportedAndLeavesNoHalfFile)
{
    useStrokeFont();
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    for (int i = 0; i < 20; ++i)
        addText(doc, "ABAB", 10.0, 10.0 + 12 * i);

    // A folder that does not exist: the message, nothing written.
    const std::string missing = root + "/missing/out.dxf";
    hook.answerFileDialogs({missing});
    doc.ExportDxf();
    ASSERT_EQ(hook.boxTexts().size(), 1u);
    EXPECT_EQ(hook.boxTexts()[0].rfind(L"Could not write the file \n" + platform::utf8ToWide(missing) + L" \n", 0), 0u);

    // A disk that fills up while writing (here: a file-size limit): the old
    // file stays as it was and no temporary file is left beside it.
    const std::string path = root + "/out/plate.dxf";
    fs::create_directories(root + "/out");
    doctest::writeBytes(path, "old");
    hook.clear();
    hook.answerFileDialogs({path});
    {
        platform::test::FullDisk disk(1000);
        ASSERT_TRUE(disk.active());
        doc.ExportDxf();
    }
    ASSERT_EQ(hook.boxTexts().size(), 1u);
    EXPECT_EQ(hook.boxTexts()[0].rfind(L"Could not write the file \n" + platform::utf8ToWide(path) + L" \n", 0), 0u);
    EXPECT_EQ(readBytes(path), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(root + "/out"), fs::directory_iterator()), 1);
}

// A glyph may begin with a line, or with an arc (which draws nothing) and then
// a line: the font format allows it. Every output starts such a line where the
// screen and the drawing do, at the glyph's origin or at the first arc's end,
// never at the end of the glyph before or at a stream's "no point yet". The
// font is built from the file format's description: 'A' is two lines from
// its origin, 'B' an arc, a line and an arc.
TEST_F(OutputsTest, AGlyphBeginningWithALineStartsItAlikeInEveryOutput)
{
    fs::copy_file(std::string(TARNVIK_TEST_DATA) + "/FONTS/line-first.fnt", programDir + "/FONTS/line-first.fnt");
    useStub();
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    ASSERT_EQ(doc.StrokeFonts().size(), 1u);
    StdText& text = addText(doc, "AB", 20.0, 30.0);
    text.params.DepthZ = -0.5;
    using Points = std::vector<CDoublePoint>;

    // The drawing's lines, in the order the text added them: what the others are held to.
    hook.answerFileDialogs({root + "/plate.rit"});
    doc.SaveDrawing();
    Points drawing;
    for (size_t i = doc.m_ritFile.GetCount(); i-- > 0;) {
        const CRitData& e = doc.m_ritFile.GetAt(i);
        if (e.IsLine())
            drawing.push_back(CDoublePoint(e.startX, e.startY));
    }
    ASSERT_EQ(drawing.size(), 3u);
    EXPECT_NEAR(drawing[0].x, 20.0 + text.params.ToolDia / 2, 20.0) << "the origin of 'A', near the text's place";

    // The machining file: a line starts where the move or cut before it ended.
    const auto machining = [&] {
        Points starts;
        CDoublePoint at(0.0, 0.0);
        for (const std::string& call : calls()) {
            std::vector<std::string> f;
            std::istringstream in(call);
            for (std::string part; std::getline(in, part, '|');)
                f.push_back(part);
            if (f[0] == "WriteBeaLine")
                starts.push_back(at);
            if (f[0] == "WriteBeaFastTravel" || f[0] == "WriteBeaLine" || f[0] == "WriteBeaArc_XYZ")
                at = CDoublePoint(std::stod(f[1]), std::stod(f[2]));
        }
        return starts;
    };
    // The DXF file: the start of every LINE, and every number it holds.
    std::vector<double> dxfNumbers;
    const auto dxf = [&] {
        hook.answerFileDialogs({root + "/plate.dxf"});
        doc.ExportDxf();
        const std::string bytes = readBytes(root + "/plate.dxf");
        std::vector<std::string> lines;
        std::istringstream in(bytes);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.find('\r')));
        Points starts;
        for (size_t i = 0; i + 7 < lines.size(); ++i) {
            if (lines[i] == "0" && lines[i + 1] == "LINE")
                starts.push_back(CDoublePoint(std::stod(lines[i + 5]), std::stod(lines[i + 7])));
            if (lines[i] == "10" || lines[i] == "20" || lines[i] == "11" || lines[i] == "21" || lines[i] == "40")
                dxfNumbers.push_back(std::stod(lines[i + 1]));
        }
        return starts;
    };
    // The screen: the text's lines in pixels, turned back into the document's unit
    // (after the first paint has fitted the text into the view).
    platform::RecordingSurface fitted;
    p->view.OnDraw(fitted, false);
    const auto screen = [&] {
        platform::RecordingSurface surface;
        p->view.OnDraw(surface, false);
        Points starts;
        for (const auto& call : surface.callsOf(platform::RecordingSurface::Kind::Line)) {
            if (call.pen.colour == CTarnvik4View::kTextColour)
                starts.push_back(CDoublePoint(theDisplay.ToWorldX(call.points[0].x),
                                              theDisplay.ToWorldY(call.points[0].y)));
        }
        return starts;
    };
    const struct {
        const char* name;
        std::function<Points()> starts;
        double within; // the output's own resolution
    } outputs[] = {
        {"machining file", [&] { EXPECT_TRUE(doc.WriteBeaFile(root + "/plate.bea")); return machining(); }, 1e-9},
        {"DXF", dxf, 1e-6},
        {"screen", screen, 1.5 / theDisplay.scale},
    };
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.name);
        stub_.function<void (*)()>("StubReset")();
        const Points starts = output.starts();
        ASSERT_EQ(starts.size(), drawing.size());
        for (size_t i = 0; i < starts.size(); ++i) {
            EXPECT_NEAR(starts[i].x, drawing[i].x, output.within) << i;
            EXPECT_NEAR(starts[i].y, drawing[i].y, output.within) << i;
        }
    }
    ASSERT_FALSE(dxfNumbers.empty());
    for (double v : dxfNumbers)
        EXPECT_LT(std::fabs(v), 1000.0);
    EXPECT_TRUE(hook.boxTexts().empty());
}

// ---- machining file ---------------------------------------------------------------------------

TEST_F(OutputsTest, MachiningFileToolBlocksInArrayOrder)
{
    useStrokeFont();
    useStub();
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    StdText& first = addText(doc, "A", 10.0, 10.0);
    first.params.ToolNr = 7;
    first.params.ToolDia = 0.8;
    first.params.DepthZ = -0.3;
    first.params.FeedXY = 250.0;
    first.params.FeedZ = 90.0;
    first.params.FastHeightZ = 3.5;
    first.params.Speed = 0.0; // no speed: direction 1
    StdText& second = addText(doc, "B", 50.0, 10.0);
    second.params.ToolNr = 7; // the same tool gets its own block
    second.params.Speed = -1200.0;
    doc.m_progNr = "1234";
    doc.m_comment = "TEST";
    doc.m_partSizeX = 300.0;
    doc.m_partSizeY = 200.0;
    doc.m_partSizeZ = 2.0;

    ASSERT_TRUE(doc.WriteBeaFile("/x/a.bea"));
    const std::vector<std::string> got = calls();
    const std::vector<std::string> firstBlock = {
        "CreateBeaFileExt|/x/a.bea|1234|TEST|300|200|2|0|0|5|0",
        "WriteBeaText|A", "WriteBeaToolText|TOOL 7", "WriteBeaParam|6|7", "WriteBeaParam|14|5",
        "WriteBeaParam|15|-0.29999999999999999", "WriteBeaParam|0|250", "WriteBeaParam|1|90",
        "WriteBeaParam|7|0.40000000000000002", "WriteBeaParam|2|0", "WriteBeaParam|3|1", "WriteBeaParam|12|0",
        "WriteBeaParam|8|30", "WriteBeaParam|13|1", "WriteBeaParam|16|0", "WriteBeaParam|14|3.5",
    };
    ASSERT_GT(got.size(), firstBlock.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + firstBlock.size()), firstBlock);
    // The toolpath names its tool record by the character before its moves.
    EXPECT_EQ(got[firstBlock.size()], "WriteBeaText|A");
    const auto secondAt = std::find(got.begin() + 1, got.end(), "WriteBeaText|B");
    ASSERT_NE(secondAt, got.end());
    ASSERT_GE(got.end() - secondAt, 14);
    EXPECT_EQ(*(secondAt + 1), "WriteBeaToolText|TOOL 7");
    EXPECT_EQ(*(secondAt + 8), "WriteBeaParam|2|1200");
    EXPECT_EQ(*(secondAt + 9), "WriteBeaParam|3|1");
    EXPECT_EQ(got.back(), "CloseBeaFile");
    EXPECT_TRUE(hook.boxTexts().empty());
}

TEST_F(OutputsTest, MachiningFileOfTheWorkpieceAloneAndRefusedFiles)
{
    useStub();
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    // No text: the file is made and closed, the result is 0 (false).
    EXPECT_EQ(WriteMachiningFile(doc.Objects(), "/x/a.bea", "1", "c", 1, 2, 3, 0, 0, 5), 0);
    EXPECT_FALSE(doc.WriteBeaFile("/x/a.bea"));
    EXPECT_EQ(calls().back(), "CloseBeaFile");
    // Refused by the library: its message, nothing more called, the temporary file is no file.
    stub_.function<void (*)()>("StubReset")();
    stubResult("CreateBeaFileExt", 1);
    EXPECT_EQ(doc.WriteTempBea(), "");
    EXPECT_EQ(calls().size(), 1u);
    ASSERT_EQ(hook.boxTexts().size(), 1u);
    EXPECT_EQ(hook.boxTexts()[0], L"PPObj_CreateBeaFileExt() Can't open file.\n"
                                      + platform::utf8ToWide(tempFolder() + "/tempbea.zek") + L"\nInput/output error");
}

TEST_F(OutputsTest, TemporaryMachiningFileInOurTemporaryFolder)
{
    useStub();
    useStrokeFont();
    auto p = start();
    addText(*p->doc, "A", 0, 0);
    const std::string path = p->doc->WriteTempBea();
    EXPECT_EQ(path, tempFolder() + "/tempbea.zek");
    EXPECT_EQ(calls().front().rfind("CreateBeaFileExt|" + path + "|", 0), 0u);
}

TEST_F(OutputsTest, LibraryWithoutParameterExportIsToldOnceAndNoPostRun)
{
    useStrokeFont();
    useStub("noparam");
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    for (int i = 0; i < 10; ++i)
        addText(doc, "AB", 10.0, 10.0 + 12 * i);
    CTarnvik4Doc::SetCreateNcDialogRunner([&](CreateNcDialogData& data) {
        data.chosenPostFolder = platform::utf8ToWide(programDir + "/PP");
        data.chosenPostFileName = L"Fanuc_mm.fgf";
        return platform::IDOK;
    });
    hook.answerFileDialogs({root + "/p.nc"});
    doc.CreateNC();
    CTarnvik4Doc::SetCreateNcDialogRunner(nullptr);
    // The failure is told once, not once a text, and then that no NC program
    // follows: the file it spoilt is no file to post.
    EXPECT_EQ(hook.boxTexts(), (std::vector<std::wstring>{L"WriteBeaParam() Missing in zekpp.dll",
                                                          L"Could not create temporary BEA file required for postprocessing"}));
    const std::vector<std::string> got = calls();
    // The walk ends in the first block; the library's writer is still closed.
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& c) { return c.rfind("WriteBeaText|", 0) == 0; }),
              1);
    EXPECT_EQ(got.back(), "CloseBeaFile");
    EXPECT_EQ(std::find_if(got.begin(), got.end(), [](const std::string& c) { return c.rfind("PostW", 0) == 0; }),
              got.end());
    EXPECT_FALSE(fs::exists(root + "/p.nc"));
}

// ---- RIT drawing ------------------------------------------------------------------------------

TEST_F(OutputsTest, RitDrawingWithItsMachiningFileFirst)
{
    useStrokeFont();
    useStub();
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    doc.SaveDrawing();
    EXPECT_EQ(hook.boxTexts().at(0), L"There are no texts to create the drawing (.rit) file of.");
    addText(doc, "A", 10, 10);
    addText(doc, "B", 60, 10);
    addText(doc, "AB", 10, 80);
    const std::string rit = root + "/draw.rit/plate.rit";
    fs::create_directories(root + "/draw.rit");
    hook.answerFileDialogs({rit});
    doc.SaveDrawing();
    ASSERT_EQ(hook.dialogs().size(), 1u);
    EXPECT_EQ(hook.dialogs()[0].filter, L"Hovmarke Drawing (*.rit)|*.rit||");
    EXPECT_EQ(hook.dialogs()[0].title, L"Save as Hovmarke drawing");
    EXPECT_EQ(hook.dialogs()[0].initialName, "newText.rit");
    // Only the name's extension changes; the folder stays.
    EXPECT_EQ(calls().front().rfind("CreateBeaFileExt|" + root + "/draw.rit/plate.bea|", 0), 0u);
    ASSERT_TRUE(fs::exists(rit));
    EXPECT_EQ(readBytes(rit).find("ZEK.Hovmarke.RIT") != std::string::npos, true);
    // Elements numbered by the objects' places: 2, 3, 4; the workpiece adds none.
    std::set<int> numbers;
    for (size_t i = 0; i < doc.m_ritFile.GetCount(); ++i)
        numbers.insert(doc.m_ritFile.GetAt(i).number);
    EXPECT_EQ(numbers, (std::set<int>{2, 3, 4}));
}

// An export that cannot be written is told, naming the file and the reason:
// the machining file beside the drawing (written first, by the real library)
// and the drawing each in their own box. A machining file that fails leaves
// the drawing to be written all the same. Nothing of a failed file is left,
// the one before stays; a pipe in a file's place is neither waited on nor
// replaced.
TEST_F(OutputsTest, RitDrawingThatCannotBeWrittenIsReported)
{
    useStrokeFont();
    auto p = start();
    addText(*p->doc, "A", 10, 10);
    doctest::writeBytes(root + "/plain", "a file, not a folder");
    fs::create_directories(root + "/taken.rit");
    fs::create_directories(root + "/out/plate.bea");
    const std::wstring plain = platform::utf8ToWide(root + "/plain/plate.");
    const std::wstring taken = platform::utf8ToWide(root + "/taken.rit");
    const std::wstring beaFolder = platform::utf8ToWide(root + "/out/plate.bea");
    fs::create_directories(root + "/pipe");
    ASSERT_EQ(::mkfifo((root + "/pipe/plate.bea").c_str(), 0600), 0);
    const std::wstring pipe = platform::utf8ToWide(root + "/pipe/plate.bea");
    ASSERT_EQ(::mkfifo((root + "/pipe/drawing.rit").c_str(), 0600), 0);
    const std::wstring pipeDrawing = platform::utf8ToWide(root + "/pipe/drawing.rit");
    fs::create_directories(root + "/full");
    doctest::writeBytes(root + "/full/plate.bea", "the machining file before");
    doctest::writeBytes(root + "/full/plate.rit", "the drawing before");
    const std::wstring full = platform::utf8ToWide(root + "/full/plate.");
    // A machining file that waits for a pipe's reader fails the test, not the run.
    tarnvik::testing::SetTestTimeLimit(std::chrono::seconds(20));
    const struct {
        const char* name;
        std::string chosen;
        std::vector<std::wstring> boxes;
        bool drawingWritten;
        bool fullDisk = false; // no file may grow past a few bytes
    } cases[] = {
        // Before the library is there (once loaded it stays loaded).
        {"the library missing", root + "/nolib.rit", {L"Can't load zekpp.dll"}, true},
        {"its folder a plain file", root + "/plain/plate.rit",
         {L"PPObj_CreateBeaFileExt() Can't open file.\n" + plain + L"bea\nNot a directory",
          L"Could not write the file \n" + plain + L"rit \nNot a directory"},
         false},
        {"a folder where the machining file goes", root + "/out/plate.rit",
         {L"PPObj_CreateBeaFileExt() Can't open file.\n" + beaFolder + L"\nIs a directory"}, true},
        {"a folder where the drawing goes", root + "/taken.rit",
         {L"Could not write the file \n" + taken + L" \n" + taken + L" is not a regular file."}, false},
        // Never waited on, nor replaced or removed.
        {"a pipe no one reads where the machining file goes", root + "/pipe/plate.rit",
         {L"PPObj_CreateBeaFileExt() Can't open file.\n" + pipe + L"\n" + pipe + L" is not a regular file."}, true},
        {"a full disk", root + "/full/plate.rit",
         {L"PPObj_CloseBeaFile() Can't write the whole file.\n" + full + L"bea\nFile too large",
          L"Could not write the file \n" + full + L"rit \nFile too large"},
         false, true},
        {"a pipe where the drawing goes", root + "/pipe/drawing.rit",
         {L"Could not write the file \n" + pipeDrawing + L" \n" + pipeDrawing + L" is not a regular file."}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!fs::exists(programDir + "/libzekpp.so") && std::string(c.name) != "the library missing")
            fs::copy_file(std::string(TARNVIK_STAGE_DIR) + "/libzekpp.so", programDir + "/libzekpp.so");
        hook.clear();
        hook.answerFileDialogs({c.chosen});
        {
            platform::test::FullDisk disk(c.fullDisk ? 100 : 0);
            ASSERT_EQ(disk.active(), c.fullDisk);
            p->doc->SaveDrawing();
        }
        EXPECT_EQ(hook.boxTexts(), c.boxes);
        if (c.drawingWritten) {
            EXPECT_NE(readBytes(c.chosen).find("ZEK.Hovmarke.RIT"), std::string::npos);
        }
    }
    EXPECT_EQ(readBytes(root + "/plain"), "a file, not a folder");
    EXPECT_TRUE(fs::is_empty(root + "/taken.rit"));
    EXPECT_TRUE(fs::is_empty(root + "/out/plate.bea"));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(root + "/pipe/plate.bea")));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(root + "/pipe/drawing.rit")));
    // A full disk leaves the files before as they were, and nothing beside them.
    EXPECT_EQ(readBytes(root + "/full/plate.bea"), "the machining file before");
    EXPECT_EQ(readBytes(root + "/full/plate.rit"), "the drawing before");
    EXPECT_EQ(std::distance(fs::directory_iterator(root + "/full"), fs::directory_iterator()), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(root + "/out"), fs::directory_iterator()), 2);
}

TEST_F(OutputsTest, RitDrawingNeverSharesItsPathWithTheMachiningFile)
{
    useStrokeFont();
    useStub();
    auto p = start();
    addText(*p->doc, "A", 10, 10);
    const struct {
        const char* chosen;
        const char* bea;
    } cases[] = {{"/X.RIT", "/X.bea"}, {"/y.Rit", "/y.bea"}, {"/plate.txt", "/plate.txt.bea"}, {"/a.rit.x", "/a.rit.x.bea"}};
    for (const auto& c : cases) {
        stub_.function<void (*)()>("StubReset")();
        hook.answerFileDialogs({root + c.chosen});
        p->doc->SaveDrawing();
        EXPECT_EQ(calls().front().rfind("CreateBeaFileExt|" + root + c.bea + "|", 0), 0u) << c.chosen;
        EXPECT_NE(readBytes(root + c.chosen).find("ZEK.Hovmarke.RIT"), std::string::npos) << c.chosen;
    }
}

// ---- wait cursor --------------------------------------------------------------------------

// The long steps run under the wait cursor: it shows before the work and is
// taken back once it is done, also when several guards nest.
TEST_F(OutputsTest, LongStepsRunUnderTheWaitCursor)
{
    useStrokeFont();
    useStub();
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    addText(doc, "A", 10, 10);
    addText(doc, "B", 60, 10);
    const std::string saved = root + "/two.vrl5";
    ASSERT_TRUE(doc.OnSaveDocument(saved));
    addText(doc, "C", 10, 80); // the read takes the document back to two texts
    CTextFont font;

    int depth = 0, shown = 0;
    bool doneWhileShown = false;
    std::function<bool()> done;
    platform::setWaitCursorHooks([&] { ++depth, ++shown; },
                                 [&] {
                                     if (depth == 1)
                                         doneWhileShown = done();
                                     --depth;
                                 });
    const struct {
        const char* name;
        std::function<void()> act;
        std::function<bool()> done;
    } cases[] = {
        {"machining file", [&] { doc.WriteBeaFile(root + "/a.bea"); },
         [&] { return !calls().empty() && calls().back() == "CloseBeaFile"; }},
        {"RIT export",
         [&] {
             hook.answerFileDialogs({root + "/plate.rit"});
             doc.SaveDrawing();
         },
         [&] { return fs::exists(root + "/plate.rit"); }},
        {"snapshot read", [&] { doc.ReadFromFile(saved); }, [&] { return doc.GetObjectCount() == 3; }},
        {"stroke font", [&] { font.LoadFont(programDir + "/FONTS/small.fnt"); },
         [&] { return font.glyphCount > 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub_.function<void (*)()>("StubReset")();
        shown = 0;
        doneWhileShown = false;
        done = c.done;
        ASSERT_FALSE(done());
        c.act();
        EXPECT_GE(shown, 1);
        EXPECT_EQ(depth, 0);
        EXPECT_TRUE(doneWhileShown);
    }
    platform::setWaitCursorHooks({}, {});
}

// ---- simulator start files ----------------------------------------------------------------

TEST_F(OutputsTest, StartScriptAndLoadListBytes)
{
    WriteSimulatorScriptW(L"/nc/prog.nc", false, 300.0, 200.0, 2.0, 0.0, 0.0);
    EXPECT_EQ(readBytes(tempFolder() + "/cncScript.zek"),
              "$LoadBuffer(\"/nc/prog.nc\") SetPartSize(300.000000, 200.000000, 2.000000, 1) "
              "SetOrigo(0.000000, 0.000000)");
    ASSERT_TRUE(WriteAutoloadFile(L"/nc/prog.nc", "VeltrupMill.cMachine"));
    EXPECT_EQ(readBytes(tempFolder() + "/autoload.temp"),
              std::string("/nc/prog.nc\r\nVeltrupMill.cMachine\r\n\0", 36));

    // Letters outside ASCII are written in UTF-8 in both files; turning is kind 2.
    WriteSimulatorScriptW(L"/nc/\u00e5\u00e4.nc", true, 1.5, 2, 3, -10.25, 4);
    EXPECT_EQ(readBytes(tempFolder() + "/cncScript.zek"),
              "$LoadBuffer(\"/nc/\xC3\xA5\xC3\xA4.nc\") SetPartSize(1.500000, 2.000000, 3.000000, 2) "
              "SetOrigo(-10.250000, 4.000000)");
    // A zero point of minus zero, or one that rounds to it, is written as 0.
    WriteSimulatorScriptW(L"/p.nc", false, 300.0, -0.0, 2.0, -0.0, -1e-9);
    EXPECT_EQ(readBytes(tempFolder() + "/cncScript.zek"),
              "$LoadBuffer(\"/p.nc\") SetPartSize(300.000000, 0.000000, 2.000000, 1) SetOrigo(0.000000, 0.000000)");
    ASSERT_TRUE(WriteAutoloadFile(L"/nc/\u00e5.nc", "M"));
    EXPECT_EQ(readBytes(tempFolder() + "/autoload.temp"), std::string("/nc/\xC3\xA5.nc\r\nM\r\n\0", 15));
    EXPECT_TRUE(hook.boxTexts().empty());

    // An NC path longer than the simulator's list holds (500 letters of two bytes each) is
    // named as the one too long, and the list before stays.
    const std::wstring longNc = L"/nc/" + std::wstring(500, L'\u00e5') + L".nc";
    EXPECT_FALSE(WriteAutoloadFile(longNc, "M"));
    EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{L"Could not write the simulator's load list \n"
                                                         + platform::utf8ToWide(tempFolder()) + L"/autoload.temp \n"
                                                         + L"The NC program's path is too long for it: \n" + longNc});
    EXPECT_EQ(readBytes(tempFolder() + "/autoload.temp"), std::string("/nc/\xC3\xA5.nc\r\nM\r\n\0", 15));
}

TEST_F(OutputsTest, UnwritableStartScriptIsReported)
{
    EXPECT_FALSE(WriteTextFile(root + "/missing/x.zek", "abc"));
    ASSERT_EQ(hook.boxTexts().size(), 1u);
    EXPECT_EQ(hook.boxTexts()[0].rfind(L"Can't open or creat file/n " + platform::utf8ToWide(root), 0), 0u);
    EXPECT_TRUE(WriteTextFile(root + "/x.zek", "abc"));
    EXPECT_EQ(readBytes(root + "/x.zek"), "abc");
}

// Without pellor the definition script is not written: said with the file
// and the loader's reason, never passed over.
TEST_F(OutputsTest, MissingPellorIsSaid)
{
    WriteSimulatorDefinition(L"/nc/prog.pellor", L"/tmp/x.zek", 1, 2, 3, 0, 0);
    ASSERT_EQ(hook.boxTexts().size(), 1u);
    EXPECT_EQ(hook.boxTexts()[0].rfind(L"Could not write the file \n/nc/prog.pellor \n", 0), 0u) << hook.boxTexts()[0];
    EXPECT_NE(hook.boxTexts()[0].find(L"libpellor.so"), std::wstring::npos) << hook.boxTexts()[0];
}

// ---- the narrow NC road ------------------------------------------------------------------------

TEST_F(OutputsTest, PostProcessToNcResults)
{
    useStub();
    const std::string def = programDir + "/PP/Fanuc_mm.fgf";
    stubResult("GetPpNCPath", 1, root + "/nc");
    stubResult("GetPpNcExt", 1, "nc");
    stubResult("GetPpNCExtFilter", 1, "*.nc");
    std::string nc = "old";

    // Cancel in the save dialog.
    EXPECT_EQ(PostProcessToNc(def, "/t/a.bea", nc), 0);
    EXPECT_EQ(nc, "");
    ASSERT_EQ(hook.dialogs().size(), 1u);
    EXPECT_EQ(hook.dialogs()[0].filter, L"NC files (*.nc)|*.nc||");
    EXPECT_EQ(hook.dialogs()[0].title, L"Save NC");
    EXPECT_EQ(hook.dialogs()[0].initialFolder, root + "/nc");
    EXPECT_EQ(hook.dialogs()[0].initialName, "newText.nc");

    // No machining file: the message only after the dialog.
    hook.answerFileDialogs({root + "/p.nc"});
    EXPECT_EQ(PostProcessToNc(def, "", nc), -3);
    EXPECT_EQ(hook.boxTexts().back(), L"Can't create tamporary bea file for post operation");

    hook.answerFileDialogs({root + "/p.nc"});
    EXPECT_EQ(PostProcessToNc(def, "/t/a.bea", nc), 1);
    EXPECT_EQ(nc, root + "/p.nc");
    EXPECT_EQ(hook.boxTexts().back(), L"NC program Created. \n" + platform::utf8ToWide(root) + L"/p.nc");

    stubResult("Post", -1, "fel");
    hook.clear();
    hook.answerFileDialogs({root + "/p.nc"});
    EXPECT_EQ(PostProcessToNc(def, "/t/a.bea", nc), -1);
    EXPECT_EQ(nc, "");
    // One failure, one box: the library's reason, then ours.
    EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{L"fel\nError occurred during post processing.\n"
                                                         L"Error in post operation \n" + platform::utf8ToWide(def)});

    stubResult("GetPpNcExt", 0, "no ext");
    hook.clear();
    EXPECT_EQ(PostProcessToNc(def, "/t/a.bea", nc), -2);
    EXPECT_EQ(hook.boxTexts(), (std::vector<std::wstring>{
                                   L"no ext", L"Can't get NC extention from postprocessor \n" + platform::utf8ToWide(def)}));
}

TEST_F(OutputsTest, PathsInTheMessagesShowAsWrittenInBothLanguages)
{
    useStub();
    // "NC utdata \u00E5" in UTF-8, as a path comes.
    const std::string folder = root + "/NC utdata \xC3\xA5";
    const std::wstring folderW = platform::utf8ToWide(root) + L"/NC utdata \u00E5";
    const std::string def = folder + "/PP/Fanuc_mm.fgf";
    const auto endsWith = [](const std::wstring& text, const std::wstring& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    stubResult("GetPpNCPath", 1, folder);
    stubResult("GetPpNcExt", 1, "nc");
    stubResult("GetPpNCExtFilter", 1, "*.nc");
    for (const char* language : {"ENG", "SVE"}) {
        SCOPED_TRACE(language);
        WriteLanguage(language);
        const std::wstring created = language == std::string("SVE") ? L"NC-program skapat." : L"NC program Created.";
        std::string nc;
        hook.clear();
        hook.answerFileDialogs({folder + "/fav_tt.nc"});
        stubResult("Post", 1);
        EXPECT_EQ(PostProcessToNc(def, "/t/a.bea", nc), 1);
        ASSERT_EQ(hook.boxTexts().size(), 1u);
        EXPECT_EQ(hook.boxTexts()[0].rfind(created, 0), 0u) << hook.boxTexts()[0];
        EXPECT_TRUE(endsWith(hook.boxTexts()[0], L"\n" + folderW + L"/fav_tt.nc")) << hook.boxTexts()[0];

        // The messages with the definition path.
        hook.clear();
        hook.answerFileDialogs({folder + "/fav_tt.nc"});
        stubResult("Post", -1, "fel");
        EXPECT_EQ(PostProcessToNc(def, "/t/a.bea", nc), -1);
        ASSERT_EQ(hook.boxTexts().size(), 1u);
        EXPECT_TRUE(endsWith(hook.boxTexts()[0], L"\n" + folderW + L"/PP/Fanuc_mm.fgf")) << hook.boxTexts()[0];
        hook.clear();
        stubResult("GetPpNCExtFilter", 0, "no filter");
        EXPECT_EQ(PostProcessToNc(def, "/t/a.bea", nc), -2);
        ASSERT_EQ(hook.boxTexts().size(), 2u);
        EXPECT_TRUE(endsWith(hook.boxTexts()[1], L"\n" + folderW + L"/PP/Fanuc_mm.fgf")) << hook.boxTexts()[1];
        stubResult("GetPpNCExtFilter", 1, "*.nc");

        // A file that cannot be written names its path the same way.
        hook.clear();
        EXPECT_FALSE(WriteTextFile(folder + "/missing/cncScript.zek", "x"));
        ASSERT_EQ(hook.boxTexts().size(), 1u);
        EXPECT_NE(hook.boxTexts()[0].find(folderW + L"/missing/cncScript.zek"), std::wstring::npos) << hook.boxTexts()[0];
    }
    WriteLanguage("ENG");
}

TEST_F(OutputsTest, NcNamesWithQuoteOrLineBreakAreRefusedAtTheChoice)
{
    useStub();
    stubResult("GetPpNCPath", 1, root);
    stubResult("GetPpNCPathW", 1, root);
    const std::wstring refused
        = L"The NC file path must not contain double quotes or line breaks. Please choose another place or name.";
    // Both roads ask again until a usable name or Cancel.
    hook.answerFileDialogs({root + "/a\"b.nc", root + "/a\nb.nc", root + "/a\rb.nc", root + "/ok.nc"});
    std::wstring ncW;
    EXPECT_EQ(ChooseNcFileW(L"/PP/Fanuc_mm.fgf", ncW), 1);
    EXPECT_EQ(ncW, platform::utf8ToWide(root + "/ok.nc"));
    EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>(3, refused));
    hook.clear();
    hook.answerFileDialogs({root + "/x\".nc", std::nullopt});
    std::string nc;
    EXPECT_EQ(PostProcessToNc("/PP/Fanuc_mm.fgf", "/t/a.bea", nc), 0);
    EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{refused});
    EXPECT_EQ(hook.dialogs().size(), 2u);
    const std::vector<std::string> got = calls();
    EXPECT_EQ(std::find_if(got.begin(), got.end(), [](const std::string& c) { return c.rfind("Post", 0) == 0; }),
              got.end());
}

// ---- Create NC ---------------------------------------------------------------------------------

TEST_F(OutputsTest, CreateNcRoadWithTheStandInLibrary)
{
    useStrokeFont();
    useStub();
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    int dialogRuns = 0;
    CreateNcDialogData seen;
    CTarnvik4Doc::SetCreateNcDialogRunner([&](CreateNcDialogData& data) {
        ++dialogRuns;
        seen = data;
        data.progNr = "4711";
        data.comment = "PLATE";
        data.partX = 120.0;
        data.partY = 80.0;
        data.partZ = 3.0;
        data.zeroX = -5.0;
        data.zeroY = -6.0;
        data.chosenPostFolder = platform::utf8ToWide(programDir + "/PP/");
        data.chosenPostFileName = L"Fanuc_mm.fgf";
        return platform::IDOK;
    });

    // The workpiece alone: the message, no dialog.
    doc.CreateNC();
    EXPECT_EQ(dialogRuns, 0);
    EXPECT_EQ(hook.boxTexts().at(0), L"There are no text to create NC program of.");
    hook.clear();

    StdText& text = addText(doc, "A", 10.0, 20.0);
    text.params.DepthZ = -0.5;
    stubResult("GetPpNCPathW", 1, root + "/nc");
    stubResult("GetPpNcExtW", 1, "nc");
    stubResult("GetPpNCExtFilterW", 1, "*.nc");
    stubResult("PostW", 2, "stat.txt");
    hook.answerFileDialogs({root + "/nc/p.nc"});
    doc.CreateNC();
    CTarnvik4Doc::SetCreateNcDialogRunner(nullptr);

    // The proposals: the workpiece box and the depth plus 1.
    EXPECT_EQ(dialogRuns, 1);
    EXPECT_DOUBLE_EQ(seen.partX, doc.m_materialWidth);
    EXPECT_DOUBLE_EQ(seen.partZ, 1.5);
    EXPECT_DOUBLE_EQ(seen.drawMaxX, doc.m_materialX + doc.m_materialWidth);
    EXPECT_DOUBLE_EQ(seen.toolMinX, std::min(text.measuredExtents.left, text.measuredExtents.right));
    EXPECT_EQ(seen.postFileName, "Fanuc_mm.fgf");

    // The document keeps the dialog's values; the four keys are stored.
    EXPECT_EQ(doc.m_progNr, "4711");
    EXPECT_DOUBLE_EQ(doc.m_partSizeX, 120.0);
    std::wstring value;
    ASSERT_TRUE(ReadIniValueW(1, L"CreateCncDlg.SelectedPostFileName", value));
    EXPECT_EQ(value, L"Fanuc_mm.fgf");
    ASSERT_TRUE(ReadIniValueW(1, L"CreateCncDlg.ProgNr", value));
    EXPECT_EQ(value, L"4711");

    // The definition path rebuilt from the stored keys (a doubled separator
    // when the folder ends in one), the temporary machining file, the post run.
    const std::string definition = programDir + "/PP//Fanuc_mm.fgf";
    const std::vector<std::string> got = calls();
    EXPECT_EQ(got.front(), "GetPpNCPathW|" + definition + "|0|" + "Kan inte \xF6ppna postprocessor-filen.|255");
    const std::string bea = tempFolder() + "/tempbea.zek";
    EXPECT_NE(std::find(got.begin(), got.end(), "CreateBeaFileExt|" + bea + "|4711|PLATE|120|80|3|0|0|5|0"),
              got.end());
    EXPECT_EQ(got.back().rfind("PostW|" + bea + "|" + definition + "|" + root + "/nc/p.nc|", 0), 0u);

    // Result 2: the start files and the final message with the NC path.
    EXPECT_EQ(readBytes(tempFolder() + "/cncScript.zek"),
              "$LoadBuffer(\"" + root + "/nc/p.nc\") SetPartSize(120.000000, 80.000000, 3.000000, 1) "
              "SetOrigo(-5.000000, -6.000000)");
    EXPECT_EQ(readBytes(tempFolder() + "/autoload.temp"), root + "/nc/p.nc\r\nVeltrupMill.cMachine\r\n" + '\0');
    // This program folder has no pellor: the definition script that is not
    // written is said, and the final message still follows.
    ASSERT_EQ(hook.boxes().size(), 2u);
    EXPECT_EQ(hook.boxes()[0].text.rfind(L"Could not write the file \n" + platform::utf8ToWide(root) + L"/nc/p.pellor \n", 0),
              0u);
    EXPECT_EQ(hook.boxes()[1].text,
              L"Has created NC program and statistics file. \n" + platform::utf8ToWide(root) + L"/nc/p.nc");
    EXPECT_EQ(hook.boxes()[1].flags & platform::MB_ICONMASK, platform::MB_ICONINFORMATION);
}

// The definition chosen in the Create NC dialog is the one the post run
// takes, also when the store cannot keep the choice; the next dialog opens
// with it too.
TEST_F(OutputsTest, CreateNcTakesTheChosenDefinitionWhateverTheStoreKeeps)
{
    useStrokeFont();
    useStub();
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    addText(doc, "A", 10.0, 20.0);
    ASSERT_EQ(doc.m_postFileName, "Fanuc_mm.fgf"); // the start-up default
    // The per-user settings can no longer be reached: the choice made in the
    // dialog cannot be stored.
    doctest::writeBytes(root + "/blocked", "");
    ::setenv("TARNVIK_USER_APPDATA", (root + "/blocked/user").c_str(), 1);
    std::vector<std::string> offered;
    CTarnvik4Doc::SetCreateNcDialogRunner([&](CreateNcDialogData& data) {
        offered.push_back(data.postFolder + "/" + data.postFileName);
        data.chosenPostFolder = platform::utf8ToWide(root + "/chosen");
        data.chosenPostFileName = L"Heidenhain.fgf";
        return platform::IDOK;
    });
    stubResult("GetPpNCPathW", 0, "Kan inte \xF6ppna postprocessor-filen.");
    hook.answerFileDialogs({root + "/p.nc", root + "/p.nc"});
    doc.CreateNC();
    doc.CreateNC();
    CTarnvik4Doc::SetCreateNcDialogRunner(nullptr);
    ::setenv("TARNVIK_USER_APPDATA", (root + "/user").c_str(), 1);

    const std::vector<std::string> got = calls();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().rfind("GetPpNCPathW|" + root + "/chosen/Heidenhain.fgf|", 0), 0u) << got.front();
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1], root + "/chosen/Heidenhain.fgf");
    EXPECT_EQ(doc.PostDefinition(), platform::utf8ToWide(root + "/chosen/Heidenhain.fgf"));
}

// A single-line font file that is there but is no file a font can be read
// from (a pipe, a device, a folder): the boxes that say its texts cannot use
// it, at Open and at an output, give the reason under the font's name.
TEST_F(OutputsTest, AFontFileThatCannotBeReadIsToldWithItsReason)
{
    useStub();
    const std::string font = programDir + "/FONTS/second.fnt";
    const std::string path = root + "/sign.vrl5";
    fs::copy_file(std::string(TARNVIK_TEST_DATA) + "/FONTS/small.fnt", font);
    {
        auto p = start();
        p->doc->AddObject(std::make_unique<StdText>(*p->doc->FindFontByFile("second.fnt"), "B", &p->doc->m_defaultParams));
        ASSERT_TRUE(p->doc->OnSaveDocument(path));
    }
    const std::wstring reason = platform::utf8ToWide(font) + L" is not a regular file.";
    const struct {
        const char* kind;
        std::function<void()> make;
    } kinds[] = {
        {"named pipe", [&] { ::mkfifo(font.c_str(), 0600); }},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", font); }},
        {"folder", [&] { fs::create_directory(font); }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        fs::remove_all(font);
        k.make();
        auto p = start();
        hook.clear();
        ASSERT_TRUE(p->doc->OnOpenDocument(path));
        EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{L"StdText::Serialize(CArchive &ar) Cant't find font  "
                                                             L"second.fnt\n" + reason + L"\nTexts in this font: 1"});
        hook.clear();
        hook.answerFileDialogs({root + "/sign.dxf"});
        p->doc->ExportDxf();
        EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{L"The single-line font second.fnt cannot be used: its "
                                                             L"texts are left out.\n" + reason +
                                                             L"\nTexts in this font: 1"});
    }
}

// A document whose single-line fonts are damaged or gone: each load (Open,
// Undo's reads) and each output (DXF, RIT, Create NC) tells each font once,
// with the number of its texts, however many texts use it. The texts are
// kept, and left out of what is written.
TEST_F(OutputsTest, TextsOfAFontThatCannotBeUsedAreToldOnceForEachFont)
{
    useStub();
    for (const char* name : {"small.fnt", "second.fnt", "kept.fnt"})
        fs::copy_file(std::string(TARNVIK_TEST_DATA) + "/FONTS/small.fnt", programDir + "/FONTS/" + name);
    const std::string path = root + "/sign.vrl5";
    {
        auto p = start();
        CTarnvik4Doc& doc = *p->doc;
        const struct {
            const char* font;
            const char* text;
            int count;
        } texts[] = {{"small.fnt", "A", 30}, {"kept.fnt", "AB", 1}, {"second.fnt", "B", 2}, {"kept.fnt", " ", 1}};
        for (const auto& t : texts) {
            for (int i = 0; i < t.count; ++i) {
                auto text = std::make_unique<StdText>(*doc.FindFontByFile(t.font), t.text, &doc.m_defaultParams);
                text->MoveTo(10.0 + i, 10.0);
                text->SetSize(20.0, 10.0);
                doc.AddObject(std::move(text));
            }
        }
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    doctest::writeBytes(programDir + "/FONTS/small.fnt", "35 32 0 6 space -7 junk");
    fs::remove(programDir + "/FONTS/second.fnt");
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    // The damaged file is told once when the fonts are read.
    ASSERT_EQ(hook.boxTexts().size(), 1u);
    EXPECT_NE(hook.boxTexts()[0].find(L"small.fnt"), std::wstring::npos);

    const auto missing = [](const std::wstring& font, int texts) {
        return L"StdText::Serialize(CArchive &ar) Cant't find font  " + font + L"\nTexts in this font: "
               + std::to_wstring(texts);
    };
    const auto leftOut = [](const std::wstring& font, int texts) {
        return L"The single-line font " + font + L" cannot be used: its texts are left out.\nTexts in this font: "
               + std::to_wstring(texts);
    };
    const std::vector<std::wstring> read = {missing(L"small.fnt", 30), missing(L"second.fnt", 2)};
    const std::vector<std::wstring> written = {leftOut(L"small.fnt", 30), leftOut(L"second.fnt", 2)};

    hook.clear();
    doc.m_undoRecording = true;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(hook.boxTexts(), read);
    ASSERT_EQ(doc.GetObjectCount(), 35);

    // Undo reads the deleted texts back.
    hook.clear();
    for (int i = 1; i < doc.GetObjectCount(); ++i)
        doc.GetObjectAt(i)->selected = 1;
    doc.DeleteSelected();
    ASSERT_EQ(doc.GetObjectCount(), 1);
    doc.Undo();
    EXPECT_EQ(doc.GetObjectCount(), 35);
    EXPECT_EQ(hook.boxTexts(), read);

    hook.clear();
    hook.answerFileDialogs({root + "/sign.dxf"});
    doc.ExportDxf();
    EXPECT_EQ(hook.boxTexts(), written);
    EXPECT_TRUE(fs::exists(root + "/sign.dxf"));

    hook.clear();
    hook.answerFileDialogs({root + "/sign.rit"});
    doc.SaveDrawing();
    EXPECT_EQ(hook.boxTexts(), written);
    EXPECT_TRUE(fs::exists(root + "/sign.rit"));

    // Create NC: the fonts once each, the text with nothing to mill by name,
    // and only the usable text's tool block posted.
    const auto createNc = [&] {
        CTarnvik4Doc::SetCreateNcDialogRunner([&](CreateNcDialogData& data) {
            data.chosenPostFolder = platform::utf8ToWide(programDir + "/PP");
            data.chosenPostFileName = L"Fanuc_mm.fgf";
            return platform::IDOK;
        });
        stub_.function<void (*)()>("StubReset")();
        stubResult("PostW", 1);
        hook.clear();
        hook.answerFileDialogs({root + "/p.nc"});
        doc.CreateNC();
        CTarnvik4Doc::SetCreateNcDialogRunner(nullptr);
    };
    createNc();
    const std::vector<std::wstring> boxes = hook.boxTexts();
    // The fonts, the text left out, no pellor here (the script), the final message.
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(std::vector<std::wstring>(boxes.begin(), boxes.begin() + 2), written);
    EXPECT_EQ(boxes[2], L"These texts have nothing to mill (is their font missing?) and are left out of "
                        L"the NC program:\n\" \"");
    const std::vector<std::string> got = calls();
    EXPECT_EQ(std::count(got.begin(), got.end(), "WriteBeaToolText|TOOL 1"), 1);
    EXPECT_EQ(got.back().rfind("PostW|", 0), 0u);

    // Nothing left to mill: told, and nothing posted.
    for (int i = 1; i < doc.GetObjectCount(); ++i) {
        const auto* text = dynamic_cast<const StdText*>(doc.GetObjectAt(i));
        doc.GetObjectAt(i)->selected = text && text->Font() ? 1 : 0;
    }
    doc.RemoveSelected();
    ASSERT_EQ(doc.GetObjectCount(), 33);
    createNc();
    EXPECT_EQ(hook.boxTexts(), written);
    const std::vector<std::string> after = calls();
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const std::string& c) { return c.rfind("PostW", 0) == 0; }),
              0);
}

TEST_F(OutputsTest, ProgramNumberAndCommentComeBackUnchangedAtTheNextStart)
{
    useStrokeFont();
    {
        auto p = start();
        addText(*p->doc, "A", 10.0, 20.0);
        CTarnvik4Doc::SetCreateNcDialogRunner([&](CreateNcDialogData& data) {
            data.progNr = "d\xF6rr";
            data.comment = "\x80 10 \x93x\x94";
            return platform::IDOK;
        });
        // The dialog's OK gives the store its four values in one write.
        static int settingsWrites;
        settingsWrites = 0;
        platform::ReplacingFile::SetAfterMakeForTests([](const std::string& temporary) {
            settingsWrites += fs::path(temporary).filename().string().starts_with(".settingsW.ini.");
        });
        p->doc->CreateNC(); // the NC file choice finds no library and ends the road
        platform::ReplacingFile::SetAfterMakeForTests(nullptr);
        EXPECT_EQ(settingsWrites, 1);
    }
    for (int run = 0; run < 2; ++run) {
        std::string progNr, comment;
        CTarnvik4Doc::SetCreateNcDialogRunner([&](CreateNcDialogData& data) {
            progNr = data.progNr;
            comment = data.comment;
            return platform::IDOK;
        });
        auto p = start();
        addText(*p->doc, "A", 10.0, 20.0);
        p->doc->CreateNC();
        EXPECT_EQ(progNr, "d\xF6rr") << run;
        EXPECT_EQ(comment, "\x80 10 \x93x\x94") << run;
    }
    CTarnvik4Doc::SetCreateNcDialogRunner(nullptr);
}

TEST_F(OutputsTest, CreateNcCancelsAndFailures)
{
    useStrokeFont();
    useStub();
    auto p = start();
    CTarnvik4Doc& doc = *p->doc;
    addText(doc, "A", 10.0, 20.0);
    const std::string progNr = doc.m_progNr;

    // Cancel in the dialog: nothing changes, nothing is called.
    CTarnvik4Doc::SetCreateNcDialogRunner([](CreateNcDialogData& data) {
        data.progNr = "X";
        return platform::IDCANCEL;
    });
    doc.CreateNC();
    EXPECT_EQ(doc.m_progNr, progNr);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(hook.boxTexts().empty());

    // OK, then cancel in the save dialog: the values are kept, no file is written.
    CTarnvik4Doc::SetCreateNcDialogRunner([&](CreateNcDialogData& data) {
        data.progNr = "77";
        data.chosenPostFolder = platform::utf8ToWide(programDir + "/PP");
        data.chosenPostFileName = L"Fanuc_mm.fgf";
        return platform::IDOK;
    });
    doc.CreateNC();
    EXPECT_EQ(doc.m_progNr, "77");
    EXPECT_FALSE(fs::exists(tempFolder() + "/tempbea.zek"));
    EXPECT_EQ(calls().size(), 3u); // the three queries

    // A failed post run: one box, the library's text, then ours; no start files.
    stubResult("PostW", -1, "fel i posten");
    hook.answerFileDialogs({root + "/p.nc"});
    doc.CreateNC();
    CTarnvik4Doc::SetCreateNcDialogRunner(nullptr);
    EXPECT_EQ(hook.boxTexts(), std::vector<std::wstring>{L"fel i posten\nError occurred during post processing."});
    EXPECT_FALSE(fs::exists(tempFolder() + "/cncScript.zek"));
}
