// Numbers no machine can reach never get into a machining file or an NC
// program, and no definition keeps a post run busy without end.

#include "zekpp/bea/BeaWriter.h"
#include "zekpp/lang/PpMessageTable.h"
#include "zekpp/tests/lang_TestEngine.h"
#include "zekpp/tests/post_TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>

using namespace zekpp;
using namespace zekpp::test;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const char* const kReachEnglish =
    "Bea-file object 3: a coordinate no machine can reach (not finite, beyond 1000000, or an arc of a radius under "
    "0.0001)";

// Resets the running message table whatever a test set.
struct EnglishTable {
    EnglishTable() { SetMessageTable(nullptr); }
    ~EnglishTable() { SetMessageTable(nullptr); }
};

} // namespace

// Each number the writer is handed is held to the reach; one out of it fails
// the whole file, which then leaves the file before as it was.
TEST(MachiningFileReach, ANumberOutOfReachFailsTheWholeFile)
{
    TempFolder folder;
    const std::string path = folder / "plate.bea";
    const struct {
        const char* name;
        std::function<void(BeaWriter&)> write;
        std::array<double, 6> header{};
    } cases[] = {
        {"a line to NaN", [](BeaWriter& w) { w.Line(kNaN, 1.0, -0.5); }},
        {"a rapid to infinity", [](BeaWriter& w) { w.FastTravel(-kInf, 0.0, 5.0); }},
        {"a line to 1e300", [](BeaWriter& w) { w.Line(1.0, 1e300, -0.5); }},
        {"a line just beyond the reach", [](BeaWriter& w) { w.Line(1000000.001, 0.0, -0.5); }},
        {"an arc around a centre at 1e300", [](BeaWriter& w) { w.ArcXYZ(20.0, 0.0, -0.5, 1e300, 0.0, 1); }},
        // The point before, the end and the centre are one point.
        {"an arc of radius 0",
         [](BeaWriter& w) {
             w.Line(10.25, 12.2, -0.5);
             w.ArcXYZ(10.25, 12.2, -0.5, 10.25, 12.2, 0);
         }},
        {"an arc given a radius of NaN", [](BeaWriter& w) { w.ArcXY(20.0, 0.0, kNaN, 0); }},
        {"a tool radius of infinity", [](BeaWriter& w) { w.SetParam(7, kInf); }},
        {"a part size of NaN", [](BeaWriter&) {}, {kNaN, 10.0, 1.0, 0.0, 0.0, 5.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, "the file before");
        int code = -1;
        std::unique_ptr<BeaWriter> writer = BeaWriter::Create(path.c_str(), "1", "", c.header, 0, code);
        ASSERT_EQ(code, kBeaWriteOk);
        writer->FastTravel(0.0, 0.0, 5.0);
        c.write(*writer);
        writer->Line(5.0, 5.0, -0.5);
        errno = 0;
        EXPECT_EQ(writer->Close(), kBeaWriteCannotOpen);
        EXPECT_EQ(errno, EDOM);
        EXPECT_EQ(ReadFile(path), "the file before");
        EXPECT_EQ(folder.Files(), std::vector<std::string>{"plate.bea"});
    }

    // The reach itself, and an arc of the smallest radius, are written.
    int code = -1;
    std::unique_ptr<BeaWriter> writer = BeaWriter::Create(path.c_str(), "1", "", {}, 0, code);
    ASSERT_EQ(code, kBeaWriteOk);
    writer->FastTravel(-1000000.0, 0.0, 5.0);
    writer->Line(1000000.0, 0.0, -0.5);
    writer->ArcXYZ(1000000.0, 0.0002, -0.5, 1000000.0, 0.0001, 1);
    EXPECT_EQ(writer->Close(), kBeaWriteOk);
    EXPECT_NE(ReadFile(path), "the file before");
}

// A machining file written elsewhere may hold anything: the post run looks at
// every record before the first macro and refuses the file with its object's
// number, in the language of the caller's table; nothing reaches the NC text.
TEST(PostRunReach, ARecordOutOfReachFailsTheRunBeforeAnyMacro)
{
    EnglishTable english;
    const auto withLine = [](double x, double y) {
        return std::vector<BeaRecord>{Tool(1), Rapid(0, 0, 5), Line(0, 0, x, y, -1)};
    };
    BeaRecord farArc = Arc(10, 0, -10, 0, 0, 0, true);
    farArc.move.geometry.centreX = 1e300;
    BeaRecord pointArc = Arc(10.25, 12.2, 10.25, 12.2, 10.25, 12.2, true);
    BeaRecord wideTool = Tool(1);
    wideTool.EditTool().radius = kInf;
    BeaRecord farRapid = Rapid(0, 0, 5);
    farRapid.move.geometry.zOrSweep = -kInf;
    const struct {
        const char* name;
        std::vector<BeaRecord> records;
    } cases[] = {
        {"a line to NaN", withLine(kNaN, 0)},
        {"a line to infinity", withLine(0, kInf)},
        {"a line to 1e300", withLine(1e300, 0)},
        {"an arc around 1e300", {Tool(1), Rapid(10, 0, 5), farArc}},
        {"an arc of radius 0", {Tool(1), Rapid(10.25, 12.2, 5), pointArc}},
        {"a tool of infinite radius", {Rapid(0, 0, 5), Rapid(1, 1, 5), wideTool}},
        {"a rapid to minus infinity", {Tool(1), Rapid(0, 0, 5), farRapid}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMyBeaList list;
        Fill(list, c.records);
        CapturePostProc engine;
        EXPECT_EQ(engine.Post(kRecordingMacros, list).value_or("posted"), kReachEnglish);
        EXPECT_EQ(engine.output, "");
    }

    // Swedish with the Swedish table; the NC file before stays, nothing beside it.
    SetMessageTable(SwedishMessageTable());
    TempFolder folder;
    WriteFile(folder / "part.nc", "the program before");
    CMyBeaList list;
    Fill(list, withLine(0, kNaN));
    CPostProc engine(false);
    ASSERT_FALSE(engine.LoadText(kRecordingMacros, "test.fgf"));
    EXPECT_EQ(engine.Run(folder / "part.nc", list).value_or("posted"),
              "BEA-filens objekt 3: en koordinat som ingen maskin kan n\xE5 (inte \xE4ndlig, bortom 1000000 eller en "
              "b\xE5ge med en radie under 0.0001)");
    EXPECT_EQ(ReadFile(folder / "part.nc"), "the program before");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"part.nc"});
}

// #X of a value that is no number fails the run instead of writing a stand-in.
TEST(PostRunReach, NoNumberIsWrittenForAValueThatIsNone)
{
    EnglishTable english;
    for (double value : {kNaN, kInf, -kInf}) {
        TestEngine engine;
        ASSERT_FALSE(engine.LoadText("M1: \"X\"[feed]\"#X Y1#B\"\n"));
        engine.numbers[0] = value;
        engine.CallMacro(1, true);
        EXPECT_EQ(engine.GetErrorText(), "M1: #X of a value that is not a finite number") << value;
        EXPECT_EQ(engine.output, "X Y1\n") << value;
    }
}

// A smaller whole work of a run for one test, so that a run reaches it in
// milliseconds; the real bound comes back at the end.
struct SmallWorkBound {
    explicit SmallWorkBound(std::uint64_t turns) { CPPTolk::SetDefaultWorkLimitForTests(turns); }
    ~SmallWorkBound() { CPPTolk::SetDefaultWorkLimitForTests(0); }
};

// Every loop keeps its own limit, but their product and a fan of calls have
// none: the whole work of a run is bounded, and the run then stops at once
// with a message in the form of the loop limit's. The test runs with a bound
// of 5000 turns instead of a million, above the loop limit so that only the
// product of the loops reaches it.
TEST(PostRunWork, ARunThatWouldNeverEndStopsAtItsBound)
{
    EnglishTable english;
    constexpr std::uint64_t kBound = 5000;
    SmallWorkBound bound(kBound);
    std::string calls;
    for (int m = 1; m <= 9; ++m) {
        calls += "M" + std::to_string(m) + ":";
        for (int i = 0; i < 10; ++i)
            calls += "M" + std::to_string(m + 1);
        calls += "\n";
    }
    calls += "M10: \"\"\n";
    const struct {
        const char* name;
        std::string definition;
        const char* message;
    } cases[] = {
        {"five nested loops of a thousand turns", "M1: [1000]*(*(*(*(*(\"\")))))\n",
         "M1: The run repeats loops and macro calls more than 5000 times"},
        {"calls that each call the next ten times, nine deep", calls,
         "M9: The run repeats loops and macro calls more than 5000 times"},
        // The first error is kept; the run stops all the same.
        {"flag loops that never end", "F1:\nM1: *F1(*F1(*F1(*F1(*F1(\"\")))))\n",
         "M1: The loop repeats more than 1000 times"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEngine engine;
        // Without a bound the run would go on for months: the test's own cancel ends it
        // at a few times the work the bound allows.
        engine.cancelAfter = static_cast<long>(kBound / 10);
        ASSERT_FALSE(engine.LoadText(c.definition));
        engine.ResetTables();
        engine.CallMacro(1, true);
        EXPECT_EQ(engine.GetErrorText(), c.message);
        EXPECT_TRUE(engine.WasCancelled());
        EXPECT_LT(engine.cancelChecks, engine.cancelAfter) << "only the test's own cancel ended the run";
    }

    // A post run stops there too, its bound grown with the file, and writes no NC program.
    TempFolder folder;
    CMyBeaList list;
    Fill(list, {Tool(1), Rapid(0, 0, 5), Line(0, 0, 10, 0, -1)});
    struct Cancelling : CPostProc {
        Cancelling() : CPostProc(false) {}
        bool IsCancelled() override { return ++checks > static_cast<long>(kBound / 10); }
        long checks = 0;
    } engine;
    ASSERT_FALSE(engine.LoadText("M1: [1000]*(*(*(*(*(\"\")))))\nM99: \"end\"\n", "test.fgf"));
    EXPECT_EQ(engine.Run(folder / "part.nc", list).value_or("posted"),
              "M1: The run repeats loops and macro calls more than 8000 times");
    EXPECT_TRUE(folder.Files().empty());
}

// Without a test's bound a run may do a million turns, and a post run a
// thousand more for each object of its file; a stepped section may take a
// hundred thousand passes.
TEST(PostRunWork, WithoutATestsBoundTheRealBoundsHold)
{
    EnglishTable english;
    EXPECT_EQ(CPostProc::MaxSectionPasses(), 100'000u);
    const std::string endless = "M1: [1000]*(*(*(\"\")))\n";
    TestEngine engine;
    ASSERT_FALSE(engine.LoadText(endless));
    engine.ResetTables();
    engine.CallMacro(1, true);
    EXPECT_EQ(engine.GetErrorText(), "M1: The run repeats loops and macro calls more than 1000000 times");

    TempFolder folder;
    CMyBeaList list;
    Fill(list, {Tool(1), Rapid(0, 0, 5), Line(0, 0, 10, 0, -1)});
    CPostProc post(false);
    ASSERT_FALSE(post.LoadText(endless + "M99: \"end\"\n", "test.fgf"));
    EXPECT_EQ(post.Run(folder / "part.nc", list).value_or("posted"),
              "M1: The run repeats loops and macro calls more than 1003000 times");
}

// A run the caller cancels is no NC program.
TEST(PostRunWork, ACancelledRunIsNotPosted)
{
    EnglishTable english;
    struct Cancelling : CapturePostProc {
        bool IsCancelled() override { return true; }
    } engine;
    CMyBeaList list;
    Fill(list, {Tool(1), Rapid(0, 0, 5), Line(0, 0, 10, 0, -1)});
    // The first macro alone is long enough to be asked.
    const std::string definition = "M1:" + std::string(300, ' ') + "\"M1#B\"\n" + kRecordingMacros;
    EXPECT_EQ(engine.Post(definition, list).value_or("posted"), "The post run was cancelled.");
}
