// The definition language: statements, tests, loops, calls, expressions and
// the error messages of a run.

#include "zekpp/tests/lang_TestEngine.h"

#include <gtest/gtest.h>

namespace zekpp::test {
namespace {

// One row: load the definition, call M1, then compare the captured output and the error text.
struct RunCase {
    const char* name;
    std::string definition; // M1 is called by the run
    std::string output;
    std::string error;      // "" for none
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunTable : public testing::TestWithParam<RunCase> {};

TEST_P(RunTable, WritesAndReports)
{
    const RunCase& c = GetParam();
    TestEngine engine;
    // Numbers 0 and 1 are feed and feedz by TestEngine's name lists. Text 0 is tooltxt, and file,
    // at index 1, stays unset.
    engine.numbers = {{0, 3.0}, {1, 7.0}, {2, -1.5}};
    engine.texts = {{0, "T1"}};
    ASSERT_EQ(engine.LoadText(c.definition), std::nullopt);
    engine.CallMacro(1, true);
    EXPECT_EQ(engine.output, c.output);
    EXPECT_EQ(engine.GetErrorText(), c.error);
    EXPECT_EQ(engine.HasError(), !c.error.empty());
    // No macro is left running after a row's run, even one that ended in an error.
    EXPECT_EQ(engine.RunningMacro(), 0);
}

// Expressions run strictly left to right with no precedence, so 2+3*4 is (2+3)*4 = 20. A later
// operator replaces a pending one, so 2 * - 3 is 2-3 = -1, and two terms with no operator between
// them are added. Parentheses only enclose function arguments: 2*(3+4) is 2*3+4 = 10. Trigonometry
// is in degrees, and sqrt takes the absolute value. Division by zero keeps the value and reports
// an error, and only the first error of a run is kept.
const RunCase kExpressions[] = {
    {"left to right", "M1:[2+3*4]\"#X\"", "20", ""},
    {"later operator replaces", "M1:[2 * - 3]\"#X\"", "-1", ""},
    {"operator stays pending", "M1:[5 3]\"#X\"", "8", ""},
    {"parentheses do not group", "M1:[2*(3+4)]\"#X\"", "10", ""},
    {"angle brackets", "M1:<1.5+1>\"#X\"", "2.5", ""},
    {"division by zero keeps the value", "M1:[10/0]\"#X\"", "10", "M1: Division by zero"},
    {"sin in degrees", "M1:[sin(30)]\"#X\"", "0.5", ""},
    {"cos and tan", "M1:[cos(60)]\"#X \"[TAN(45)]\"#X\"", "0.5 1", ""},
    {"sqrt of the absolute value", "M1:[sqrt(-4)]\"#X\"", "2", ""},
    {"asin clamps", "M1:[asin(2)]\"#X \"[acos(-5)]\"#X \"[atan(1)]\"#X \"[abs(-3)]\"#X\"", "90 180 45 3", ""},
    {"function term combined with the outer sum", "M1:[1+sin(90)*2]\"#X\"", "4", ""},
    {"whole identifier", "M1:[feedz]\"#X \"[FEED]\"#X\"", "7 3", ""},
    {"undefined variable", "V3\nM1:[V3]\"#H?#X\"", "2147483647", ""},
    {"number followed by letters", "M1:[2e1x+1.5.5]\"#X\"", "21.5", ""},
    {"no term keeps the value", "M1:[4][ ]\"#X\"", "4", ""},
    {"unknown name", "M1:[4][nosuch]\"#X\"", "4", "M1: Variabel <nosuch> does not exist."},
    {"missing variable", "M1:[V9]", "", "M1: The variable V9 does not exist"},
    {"expression missing", "V1\nM1:$V1", "", "M1: Variable required."},
    {"text variable", "M1:[$tooltxt]\"<#$>\"[$file]\"<#$>\"", "<T1><>", ""},
    {"first error wins", "M1:[V9][nosuch][1/0]", "", "M1: The variable V9 does not exist"},
};
INSTANTIATE_TEST_SUITE_P(Expressions, RunTable, testing::ValuesIn(kExpressions));

// =n holds when the value, rounded half away from zero, equals n: 2.5 and 3.4 both round to 3 and
// hold, while 3.5 rounds to 4 and fails. ! means not equal, << less and >> greater. A test that
// holds runs its group, and a comma then skips the else group; a failed test runs the else. & runs
// its group for an unset variable and then sets it, % runs its group without setting it, and $
// always sets. Setting F1 clears its members F2 and F3.
const RunCase kTests[] = {
    {"=3 holds for 2.5", "M1:[2.5]=3(\"y\"),(\"n\")", "y", ""},
    {"=3 holds for 3.4", "M1:[3.4]=3(\"y\"),(\"n\")", "y", ""},
    {"=3 fails for 3.5", "M1:[3.5]=3(\"y\"),(\"n\")", "n", ""},
    {"-2.5 rounds to -3", "M1:[-2.5]=-3(\"y\"),(\"n\")", "y", ""},
    {"! < >", "M1:[2]!3(\"a\")<<3(\"b\")>>1(\"c\")>>2(\"d\")", "abc", ""},
    {"compare with a variable", "V1\nM1:$V1[5][4.6]<<V1(\"lt\"),(\"ge\")>>V1(\"gt\")", "lt", ""},
    {"else may be left out", "M1:=1(\"a\")\"b\"", "b", ""},
    {"comma skips the else group", "M1:=0(\"a\"),(\"b\")\"c\"", "ac", ""},
    {"else-if chain", "M1:[2]=1(\"a\"),=2(\"b\"),(\"c\")\"|\"[1]=1(\"a\"),=2(\"b\"),(\"c\")", "b|a", ""},
    {"parentheses in skipped literals", "M1:=1(\")\"),(\"no\")", "no", ""},
    {"variable test sets once", "V3\nM1:&V3[5](\"A\"),(\"B\")&V3[5](\"A\"),(\"B\")", "AB", ""},
    {"% leaves the variable", "V3\nM1:%V3[5](\"A\")%V3[5](\"A\")", "AA", ""},
    {"$ always sets", "V3\nM1:$V3[5]$V3[6](\"x\")[V3]\"#X\"", "x6", ""},
    {"zero test", "M1:&0[0.00005](\"a\"),(\"b\")%0[-1](\"c\")", "bc", ""},
    {"flag group", "F1: 2 3\nF2:\nF3:\nM1:$F2$F3$F1%F2(\"clear\"),(\"set\")%F1(\"no\"),(\"F1\")", "clearF1", ""},
    {"missing flag goes into the group", "M1:&F4(\"in\")", "in", "M1: The flag F4 does not exist"},
    {"flag 0 never exists", "F0:\nM1:%F0", "", "M1: The flag F0 does not exist"},
    {"bad prefix", "M1:&Q", "", "M1: Expected F,V or 0 after &"},
    {"number missing", "M1:=x", "", "M1: Expected positive integer after '='"},
    {"unknown character", "M1:q", "",
     "M1: Unknown character 'q'. Expected: \",M,&,%,$,<,>,=,!,*"},
};
INSTANTIATE_TEST_SUITE_P(Tests, RunTable, testing::ValuesIn(kTests));

// *n repeats its group n times, n being the truncated absolute value: 2.9 gives two passes and -3
// gives three. A count above the limit of 1000 skips the group with an error, while exactly 1000
// runs it. *Fn repeats until the flag is set and is skipped if the flag already is. Too many open
// loops or a missing parenthesis report an error, though the x is still written.
const RunCase kLoops[] = {
    {"count truncated", "M1:[2.9]*(\"a\")", "aa", ""},
    {"count of the absolute value", "M1:[-3]*(\"a\")", "aaa", ""},
    {"zero skips the body", "M1:[0]*(\"a\")\"b\"", "b", ""},
    {"above the limit", "M1:[1001]*(\"a\")\"b\"", "b", "M1: The loop repeats more than 1000 times"},
    {"at the limit", "M1:[1000]*(\"\")\"b\"", "b", ""},
    {"nested", "M1:[2]* (\"a\"[3]*(\"b\"))", "abbbabbb", ""},
    {"flag loop ends when set", "F1:\nM1:*F1(\"x\"$F1)\"y\"", "xy", ""},
    {"flag loop skipped when set", "F1:\nM1:$F1*F1(\"x\")\"y\"", "y", ""},
    {"flag loop of a missing flag", "M1:*F2(\"x\")\"y\"", "y", "M1: The flag F2 does not exist"},
    {"six open loops", "M1:[1]*(*(*(*(*(*(\"x\"))))))", "x", "M1: More than 5 nestled loops."},
    {"missing parenthesis", "M1:[1]*\"x\"", "x", "M1: Expected '('"},
};
INSTANTIATE_TEST_SUITE_P(Loops, RunTable, testing::ValuesIn(kLoops));

// A callee works on copies of the caller's value and text: M2 prints 5, changes its own value to
// 7, and M1 still prints 5 afterwards. M0 does nothing. An error is named after the macro running
// when it occurs, which is M1 again once M2 has returned.
const RunCase kCalls[] = {
    {"call and return", "M1:M2\"c\"\nM2:\"b\"", "bc", ""},
    {"callee works on copies", "M1:[5]M2\"#X\"\nM2:\"#X\"[7]\"#X\"", "575", ""},
    {"text is inherited", "M1:[$tooltxt]M2\nM2:\"#$\"", "T1", ""},
    {"M0 calls nothing", "M1:M0\"a\"", "a", ""},
    {"missing callee", "M1:M3\"a\"", "a", "M1: The macro M3 does not exist."},
    {"error names the caller after a call", "M1:M2[V9]\nM2:\"b\"", "b", "M1: The variable V9 does not exist"},
    {"number missing after M", "M1:M\"a\"", "a", "M1: Expected positive integer after 'M'"},
    {"unknown option letter", "M1:\"#Z1#X\"", "0", "M1: Unknown character 'Z' after #"},
};
INSTANTIATE_TEST_SUITE_P(Calls, RunTable, testing::ValuesIn(kCalls));

// Definitions are compiled when they load, yet code that never runs raises nothing.
const RunCase kUnreached[] = {
    {"failed test skips its group", "M1:[0]=1(\"#Qz\"[nosuch]M88 Q),(\"ok\")", "ok", ""},
    {"else group after a test that held", "M1:[1]=1(\"ok\"),(\"#Qz\"[nosuch]M88 Q)", "ok", ""},
    {"loop counted zero times", "M1:[0]*(\"#Qz\"[nosuch])\"ok\"", "ok", ""},
    {"flag loop of a set flag", "F1:\nM1:$F1*F1(\"#Qz\"[V9]&Q)\"ok\"", "ok", ""},
    {"macro never called", "M1:\"ok\"\nM2:\"#Qz\"[nosuch]M88 Q", "ok", ""},
};
INSTANTIATE_TEST_SUITE_P(Unreached, RunTable, testing::ValuesIn(kUnreached));

// Flags and variables keep their state across calls to CallMacro. The first &F1 sets F1, so later
// calls print B, until ResetTables clears F1 and makes V2, the only variable, undefined again.
TEST(InterpreterTest, FlagStaysSetUntilTheOutputOpensAgain)
{
    TestEngine engine;
    ASSERT_EQ(engine.LoadText("F1:\nV2\nM1:&F1(\"A\"),(\"B\")$V2[4]"), std::nullopt);
    engine.CallMacro(1, true);
    engine.CallMacro(1, true);
    engine.CallMacro(1, true);
    EXPECT_EQ(engine.output, "ABB");
    EXPECT_EQ(engine.Variables()[0].value, 4.0);
    engine.ResetTables();
    EXPECT_EQ(engine.Variables()[0].value, CPPTolk::kUndefined);
    engine.CallMacro(1, true);
    EXPECT_EQ(engine.output, "ABBA");
}

// Each Mi writes i, calls Mi+1, and writes / once that call returns. M11's call to M12 would be
// the eleventh nested call, so it fails with M11 named, and all eleven macros still write their
// slash while unwinding.
TEST(InterpreterTest, CallsNestTenDeep)
{
    std::string definition;
    for (int i = 1; i <= 12; ++i)
        definition += "M" + std::to_string(i) + ":\"" + std::to_string(i) + ",\"M" + std::to_string(i + 1) + "\"/\"\n";
    TestEngine engine;
    ASSERT_EQ(engine.LoadText(definition), std::nullopt);
    engine.CallMacro(1, true);
    EXPECT_EQ(engine.output, "1,2,3,4,5,6,7,8,9,10,11,///////////");
    EXPECT_EQ(engine.GetErrorText(), "M11: More than 10 nestled macro-calls.");
}

// With false as the second argument a missing macro is no error. With true it is reported, with no
// macro name in front of the message.
TEST(InterpreterTest, MacrosCalledByTheRun)
{
    TestEngine engine;
    ASSERT_EQ(engine.LoadText("M1:\"a\""), std::nullopt);
    engine.CallMacro(5, false);
    EXPECT_FALSE(engine.HasError());
    engine.CallMacro(5, true);
    EXPECT_EQ(engine.GetErrorText(), "The macro M5 does not exist.");
}

// The limit also bounds flag loops: *F1 never sets F1, so it stops after three passes and reports
// the error. The later call to M2 adds nothing to the output.
TEST(InterpreterTest, LoopLimitCanBeChanged)
{
    TestEngine engine;
    ASSERT_EQ(engine.LoadText("F1:\nM1:*F1(\"x\")\nM2:[4]*(\"y\")"), std::nullopt);
    engine.SetLoopLimit(3);
    engine.CallMacro(1, true);
    EXPECT_EQ(engine.output, "xxx");
    EXPECT_EQ(engine.GetErrorText(), "M1: The loop repeats more than 3 times");
    engine.CallMacro(2, true);
    EXPECT_EQ(engine.output, "xxx");
}

// With cancelAfter = 2, IsCancelled returns true on its third check, so the loop stops early. The
// engine stays cancelled, so a later call writes nothing, and a cancel does not count as an error.
TEST(InterpreterTest, CancelStopsTheRun)
{
    TestEngine engine;
    ASSERT_EQ(engine.LoadText("M1:[1000]*(\"x\")\nM2:\"y\""), std::nullopt);
    engine.cancelAfter = 2;
    engine.CallMacro(1, true);
    EXPECT_TRUE(engine.WasCancelled());
    EXPECT_LT(engine.output.size(), 1000u);
    const std::size_t written = engine.output.size();
    engine.CallMacro(2, true);
    EXPECT_EQ(engine.output.size(), written);
    EXPECT_FALSE(engine.HasError());
}

// The message table is set for all engines at once, and the text is taken from whichever table is
// set when the run fails.
TEST(InterpreterTest, MessagesComeFromTheRunningTable)
{
    SetMessageTable(SwedishMessageTable());
    TestEngine engine;
    ASSERT_EQ(engine.LoadText("M1:[1]*(*(*(*(*(*(\"x\"))))))"), std::nullopt);
    engine.CallMacro(1, true);
    // nullptr brings back the default messages that the other tests expect.
    SetMessageTable(nullptr);
    EXPECT_EQ(engine.GetErrorText(), "M1: Mer en 5 n\xE4stlade loopar.");
}

TEST(InterpreterTest, MismatchedCallerFormatsAreHarmless)
{
    // A caller's table whose conversions do not fit the arguments, and one
    // with a longer text than the error text holds.
    std::vector<const char*> table(kPpMessageCount, "");
    const std::string longText(400, 'L');
    table[kMsgUnknownVariableName] = "%s %s %n %d %c %*d";
    table[kMsgDivisionByZero] = longText.c_str();
    SetMessageTable(table.data());
    TestEngine first;
    ASSERT_EQ(first.LoadText("M1:[nosuch]"), std::nullopt);
    first.CallMacro(1, true);
    TestEngine second;
    ASSERT_EQ(second.LoadText("M1:[1/0]"), std::nullopt);
    second.CallMacro(1, true);
    SetMessageTable(nullptr);
    EXPECT_EQ(first.GetErrorText(), "1 nosuch    ");
    // The 400 L's are cut to kErrorTextMax characters.
    EXPECT_EQ(second.GetErrorText(), std::string(CPPTolk::kErrorTextMax, 'L'));
}

} // namespace
} // namespace zekpp::test
