// Reading the tool records of a machining file through libzekpp.so, loaded from the program
// folder: the records themselves, a missing library or function, and a reader that stops.

#include "PellorTestSupport.h"

#include "pellor/CPellorDll.h"
#include "pellor/PellorExports.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

// The writer member is built with the fixture, so it sets the program folder, loads the staged
// library and resolves its exports before SetUp and the test body run.
class PellorBeaReadingTest : public pelltest::PellorTest {
protected:
    pelltest::ZekppWriter writer_;
};

TEST_F(PellorBeaReadingTest, ToolRecordsWithTheirValues)
{
    const std::string bea = Path("params.bea");
    // Two tools with one character each, so the file holds exactly two tool records, in this
    // order.
    writer_.Write(bea, {{5, 0.75, 30.0, 12, "End mill 1.5"}, {6, 1.0, 42.0, 3, "Drill"}});

    CPellorDll reader;
    std::vector<BeaParam> params;
    ASSERT_EQ(reader.GetBeaParams(bea, params), 1) << reader.GetLastError();
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].first, -1);
    EXPECT_EQ(params[0].toolNumber, 5);
    EXPECT_EQ(params[0].registerNumber, 12);
    EXPECT_DOUBLE_EQ(params[0].radius, 0.75);
    EXPECT_DOUBLE_EQ(params[0].length, 30.0);
    EXPECT_STREQ(params[0].toolText, "End mill 1.5");
    // The 100.0 comes from the WriteBeaParam(1, 100.0) call the writer makes for every stroke.
    EXPECT_DOUBLE_EQ(params[0].feed, 100.0); // the Z feed
    EXPECT_EQ(params[1].toolNumber, 6);
    EXPECT_STREQ(params[1].toolText, "Drill");

    std::vector<BeaParam> wide;
    // The wide-path entry point reads the same file and must find the same two records.
    ASSERT_EQ(reader.GetBeaParamsW(platform::utf8ToWide(bea), wide), 1);
    EXPECT_EQ(wide.size(), 2u);
}

TEST_F(PellorBeaReadingTest, RegisterNumbersInFirstSeenOrderWithTheTurnFlag)
{
    const std::string bea = Path("turn.bea");
    // Registers 4, 2 and 4 with two characters per tool make six records; the expected list keeps
    // each register once, in first-seen order, giving 4 then 2.
    writer_.Write(bea, {{1, 0.5, 30, 4}, {2, 0.5, 30, 2}, {3, 0.5, 30, 4}}, 1, 2);

    CPellorDll reader;
    std::vector<int> indexes;
    bool isTurn = false;
    ASSERT_EQ(reader.GetToolIndexInBea(bea, indexes, &isTurn), 1);
    EXPECT_TRUE(isTurn);
    EXPECT_EQ(indexes, (std::vector<int>{4, 2}));

    // Rewriting the same path with turn flag 0 checks that the flag is read from the file again
    // and that the cleared list is refilled.
    writer_.Write(bea, {{1, 0.5, 30, 9}}, 0);
    indexes.clear();
    ASSERT_EQ(reader.GetToolIndexInBea(bea, indexes, &isTurn), 1);
    EXPECT_FALSE(isTurn);
    EXPECT_EQ(indexes, (std::vector<int>{9}));
}

TEST_F(PellorBeaReadingTest, UnopenableMachiningFile)
{
    CPellorDll reader;
    std::vector<BeaParam> params;
    std::vector<int> indexes;
    const std::string missing = Path("missing.bea");
    EXPECT_EQ(reader.GetBeaParams(missing, params), -8);
    // The narrow calls add the path after a newline; the wide call below gives a fixed text that
    // has no path in it.
    EXPECT_EQ(reader.GetLastError(), "Can't open bea file\n" + missing);
    EXPECT_EQ(reader.GetToolIndexInBea(missing, indexes, nullptr), -8);
    EXPECT_EQ(reader.GetLastError(), "Can't open bea file\n" + missing);
    EXPECT_EQ(reader.GetBeaParamsW(platform::utf8ToWide(missing), params), -8);
    EXPECT_EQ(reader.GetLastError(), "Can't open bea file, GetBeaParamsW() -> ReadBeaOpenFileW()");
}

TEST_F(PellorBeaReadingTest, MissingLibrary)
{
    // The empty test folder makes the library load fail; SetUp and TearDown point the program
    // folder back at the staged installation for the other tests.
    platform::setProgramFolderForTests(dir_); // a folder without libzekpp.so
    CPellorDll reader;
    std::vector<BeaParam> params;
    std::vector<int> indexes;
    EXPECT_EQ(reader.GetBeaParams("x.bea", params), -1);
    EXPECT_EQ(reader.GetLastError(), "Can't load zekpp.dll");
    EXPECT_EQ(reader.GetBeaParamsW(L"x.bea", params), -1);
    EXPECT_EQ(reader.GetToolIndexInBea("x.bea", indexes, nullptr), -1);

    const std::string script = Path("x.pellor");
    // The exported script creator also returns -1 here and must leave no script file behind.
    EXPECT_EQ(CreatPellorMillW(platform::utf8ToWide(script).c_str(), L"x.bea", 1, 2, 3, 4, 5), -1);
    EXPECT_FALSE(pelltest::Exists(script));
}

// Each stand-in library lacks one reader function (or stops reading with a failure).
struct StubCase {
    // Subfolder under PELLOR_ZEKPP_STUB_DIR holding the library built for this case; it also names
    // the test instance.
    const char* variant;
    int params;    // GetBeaParams and GetBeaParamsW
    int indexes;   // GetToolIndexInBea
    const char* text;
};

// Lets gtest print a case by its variant name in failure messages instead of its raw bytes.
void PrintTo(const StubCase& c, std::ostream* os)
{
    *os << c.variant;
}

class PellorMissingFunctionTest : public pelltest::PellorTest, public ::testing::WithParamInterface<StubCase> {};

TEST_P(PellorMissingFunctionTest, GivesItsCodeAndText)
{
    const StubCase& c = GetParam();
    platform::setProgramFolderForTests(std::string(PELLOR_ZEKPP_STUB_DIR) + "/" + c.variant);
    CPellorDll reader;
    std::vector<BeaParam> params;
    std::vector<int> indexes;

    EXPECT_EQ(reader.GetBeaParams("any.bea", params), c.params);
    // The text is checked only on failure, because a successful call's last error is not compared.
    if (c.params != 1) {
        EXPECT_EQ(reader.GetLastError(), c.text);
    }
    EXPECT_EQ(reader.GetBeaParamsW(L"any.bea", params), c.params);
    EXPECT_EQ(reader.GetToolIndexInBea("any.bea", indexes, nullptr), c.indexes);
    if (c.indexes != 1) {
        EXPECT_EQ(reader.GetLastError(), c.text);
    }
}

// Codes -2 to -7 follow the order of the missing functions; no_curparams shows that
// GetToolIndexInBea still returns 1 without ReadBeaGetCurParams, and next_fails gives -9 from both
// readers.
INSTANTIATE_TEST_SUITE_P(
    Stubs, PellorMissingFunctionTest,
    ::testing::Values(
        StubCase{"no_open", -2, -2, "Can't find function in zekpp.dll ReadBeaOpenFile()"},
        StubCase{"no_isturn", -3, -3, "Can't find function in zekpp.dll ReadBeaIsTurn()"},
        StubCase{"no_next", -4, -4, "Can't find function in zekpp.dll ReadBeaGetNextObj()"},
        StubCase{"no_curtype", -5, -5, "Can't find function in zekpp.dll ReadBeaGetCurType()"},
        StubCase{"no_curtoolnr", -6, -6, "Can't find function in zekpp.dll ReadBeaGetCurToolNr()"},
        StubCase{"no_close", -7, -7, "Can't find function in zekpp.dll ReadBeaCloseFile()"},
        StubCase{"no_curparams", -8, 1, "Can't find function in zekpp.dll ReadBeaGetCurParams()"},
        StubCase{"next_fails", -9, -9, "Can't read bea file, the reader stopped inside the file\nany.bea"}),
    [](const ::testing::TestParamInfo<StubCase>& info) { return std::string(info.param.variant); });

TEST_F(PellorBeaReadingTest, ReaderThatCannotGoOnEndsTheRoadWithoutAScript)
{
    platform::setProgramFolderForTests(std::string(PELLOR_ZEKPP_STUB_DIR) + "/next_fails");
    const std::string script = Path("stopped.pellor");
    // Both exported creators, wide and narrow, give -1 when the reader stops, and neither leaves a
    // script file.
    EXPECT_EQ(CreatPellorMillW(platform::utf8ToWide(script).c_str(), L"any.bea", 1, 2, 3, 4, 5), -1);
    EXPECT_FALSE(pelltest::Exists(script));
    EXPECT_EQ(CreatPellor(script.c_str(), "any.bea", "reg.txt", "turn.ini", 1, 2, 3, 4, 5), -1);
    EXPECT_FALSE(pelltest::Exists(script));
}

} // namespace
