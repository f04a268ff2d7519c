// The simulator's tool register and the milling script that takes its tool sizes from it.

#include "PellorTestSupport.h"
#include "platform/tests/UnusualFiles.h"

#include "pellor/CPellorDll.h"
#include "pellor/PellorExports.h"

#include <string>
#include <vector>

using pelltest::ReadFile;
using pelltest::Script;

namespace {

// Two header lines, then per line: first, diameter, length, further1, further2, tool index, last.
const std::string kRegister =
    "Tool register\n"
    "nr diameter length a b index c\n"
    "1 6.0 30.5 0 0 3 0\n"
    "2 2.5 25 1.5 2.5 1 7 trailing text\n"
    "3 10 40 0 0 12 0\r\n"
    "not a tool line\n"
    "4 8 50 0 0 4 0\n";

class PellorToolRegisterTest : public pelltest::PellorTest {
protected:
    std::string Register(const std::string& text = kRegister)
    {
        const std::string path = Path("toolreg.txt");
        pelltest::WriteFile(path, text);
        return path;
    }
    pelltest::ZekppWriter writer_;
};

TEST_F(PellorToolRegisterTest, ReadsRecordsUpToTheFirstBadLine)
{
    CPellorDll reader;
    std::vector<CPellorDll::ftool> table(CPellorDll::kToolRegisterSize);
    int count = 0;
    ASSERT_TRUE(reader.GetHovmarkeToolRegister(Register(), table.data(), &count));
    EXPECT_EQ(count, 4); // three records read, plus one
    EXPECT_EQ(table[0].first, 1);
    EXPECT_DOUBLE_EQ(table[0].diameter, 6.0);
    EXPECT_FLOAT_EQ(table[0].length, 30.5f);
    EXPECT_EQ(table[0].toolIndex, 3);
    EXPECT_EQ(table[1].toolIndex, 1);
    EXPECT_FLOAT_EQ(table[1].further1, 1.5f);
    EXPECT_FLOAT_EQ(table[1].further2, 2.5f);
    EXPECT_FLOAT_EQ(table[1].last, 7.0f);
    EXPECT_EQ(table[2].toolIndex, 12);
    EXPECT_EQ(table[3].toolIndex, 0); // after the bad line nothing more is read

    EXPECT_FALSE(reader.GetHovmarkeToolRegister(Register("only\nheaders\n"), table.data(), &count));
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(reader.GetHovmarkeToolRegister(Path("missing.txt"), table.data(), &count));
    // What is no regular file reads as no register, and is not waited for.
    int n = 0;
    for (const auto& kind : platform::test::kUnusualFiles) {
        SCOPED_TRACE(kind.what);
        const std::string path = platform::test::makeUnusualFile(Path("unusual" + std::to_string(++n)), kind);
        EXPECT_FALSE(reader.GetHovmarkeToolRegister(path, table.data(), &count));
        EXPECT_EQ(count, 1);
    }
}

// A number that is not finite ends the reading like any line that does not
// hold seven numbers.
TEST_F(PellorToolRegisterTest, ALineWithANumberThatIsNotFiniteEndsTheRegister)
{
    const std::string hugeDigits = "1" + std::string(400, '0');
    for (const std::string& bad : {hugeDigits, "-" + hugeDigits, std::string("1e400"), std::string("nan"),
                                   std::string("inf"), std::string("-inf")}) {
        for (int field = 1; field < 7; field += 1 + (field == 4)) { // the five real fields
            SCOPED_TRACE(bad + " in field " + std::to_string(field));
            std::string line;
            for (int f = 0; f < 7; ++f)
                line += (f == field ? bad : std::string(f == 0 || f == 5 ? "2" : "1.5")) + " ";
            CPellorDll reader;
            std::vector<CPellorDll::ftool> table(CPellorDll::kToolRegisterSize);
            int count = 0;
            EXPECT_TRUE(reader.GetHovmarkeToolRegister(Register("a\nb\n1 6 30 0 0 3 0\n" + line + "\n4 8 50 0 0 4 0\n"),
                                                       table.data(), &count));
            EXPECT_EQ(count, 2);
            EXPECT_EQ(table[1].toolIndex, 0);
        }
    }
}

TEST_F(PellorToolRegisterTest, TableHoldsFiveHundredRecords)
{
    std::string text = "a\nb\n";
    for (int i = 0; i < 510; ++i)
        text += "1 2 3 4 5 " + std::to_string(i) + " 6\n";
    CPellorDll reader;
    std::vector<CPellorDll::ftool> table(CPellorDll::kToolRegisterSize);
    int count = 0;
    ASSERT_TRUE(reader.GetHovmarkeToolRegister(Register(text), table.data(), &count));
    EXPECT_EQ(count, 501);
    EXPECT_EQ(table[499].toolIndex, 499);
}

// A full table of 500 records: the lookup takes the first 499, so an index
// found only in the last record is not found.
TEST_F(PellorToolRegisterTest, LookupLeavesTheLastRecordOfAFullTable)
{
    const auto registerWith = [this](int records, int lastIndex) {
        std::string text = "a\nb\n";
        for (int i = 1; i <= records; ++i)
            text += "1 2.5 30 0 0 " + std::to_string(i == records ? lastIndex : 1000 + i) + " 0\n";
        return Register(text);
    };
    const std::string script = Path("full.pellor");
    CPellorDll writer;
    const std::string full = registerWith(500, 7);
    EXPECT_EQ(writer.CreateDefFileMill(script, std::vector<int>{7}, full, 1, 2, 3, 4, 5), -3);
    EXPECT_EQ(writer.GetLastError(), "Cant find till tool wiindex:7 in toolreg:\n" + full);
    EXPECT_EQ(writer.CreateDefFileMill(script, std::vector<int>{7}, registerWith(499, 7), 1, 2, 3, 4, 5), 1);
    EXPECT_NE(ReadFile(script).find("$DefineMillTool \"N:\" 7 0.00 0.00 0.00 2.50 30.00 0"), std::string::npos);
    // Lines beyond the table are not read at all.
    EXPECT_EQ(writer.CreateDefFileMill(script, std::vector<int>{7}, registerWith(501, 7), 1, 2, 3, 4, 5), -3);
}

TEST_F(PellorToolRegisterTest, MillingScriptWithRegisterSizes)
{
    const std::string bea = Path("mill.bea");
    writer_.Write(bea, {{1, 0.5, 30, 3}, {2, 0.5, 30, 1}, {1, 0.5, 30, 3}});
    const std::string script = Path("reg.pellor");

    ASSERT_EQ(CreatPellor(script.c_str(), bea.c_str(), Register().c_str(), "", 100, 50, 10, 12.5, 0), 1)
        << thePellorDll().GetLastError();
    EXPECT_EQ(ReadFile(script),
              Script({"$Millimeters", "$Mill", "$DefineMaterial \"N:Aluminium\" 0 160 160 170 0 0 0 1",
                      "$DefineMillWorkpiece \"N::M:Aluminium\" 0 100.00 50.00 10.00",
                      "$AddDefinedPart 0 -12.50 0.00 -10.00",
                      "$DefineMillTool \"N:\" 3 0.00 0.00 0.00 6.00 30.50 0",
                      "$DefineMillTool \"N:\" 1 0.00 0.00 0.00 2.50 25.00 0", "$ReadBromDefinedTool", "M17"}));
}

TEST_F(PellorToolRegisterTest, LookupSearchesOnlyTheRecordsRead)
{
    // Index 0 is in no record read; the rest of the table must not answer for it.
    CPellorDll writer;
    const std::string registry = Register();
    const std::string script = Path("zero.pellor");
    EXPECT_EQ(writer.CreateDefFileMill(script, std::vector<int>{3, 0}, registry, 1, 2, 3, 4, 5), -3);
    EXPECT_EQ(writer.GetLastError(), "Cant find till tool wiindex:0 in toolreg:\n" + registry);
    EXPECT_EQ(writer.CloseDefFile(), 0);

    // Index 4 stands after the bad line: not read, not found.
    EXPECT_EQ(writer.CreateDefFileMill(script, std::vector<int>{4}, registry, 1, 2, 3, 4, 5), -3);
}

TEST_F(PellorToolRegisterTest, FailuresOfTheRegisterRoad)
{
    const std::string bea = Path("mill.bea");
    writer_.Write(bea, {{1, 0.5, 30, 3}});
    const std::string missing = Path("missing.txt");

    CPellorDll writer;
    EXPECT_EQ(writer.CreateDefFileMill(Path("x.pellor"), std::vector<int>{3}, missing, 1, 2, 3, 4, 5), -1);
    EXPECT_EQ(writer.GetLastError(), "Error reading tool regestry.\n" + missing);
    const std::string nowhere = Path("no/folder/x.pellor");
    EXPECT_EQ(writer.CreateDefFileMill(nowhere, std::vector<int>{3}, Register(), 1, 2, 3, 4, 5), -2);
    EXPECT_EQ(writer.GetLastError(), "Error creating pellor-file\n" + nowhere);

    // Through the export, -1 and -2 of the milling road both become -3.
    EXPECT_EQ(CreatPellor(Path("x.pellor").c_str(), bea.c_str(), missing.c_str(), "", 1, 2, 3, 4, 5), -3);
    EXPECT_EQ(CreatPellor(nowhere.c_str(), bea.c_str(), Register().c_str(), "", 1, 2, 3, 4, 5), -3);
    EXPECT_EQ(CreatPellor(Path("x.pellor").c_str(), Path("missing.bea").c_str(), Register().c_str(), "", 1, 2, 3, 4, 5),
              -1);
}

} // namespace
