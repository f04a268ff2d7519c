// The NC output formatter: our own digit conversion, the number format
// options and the output literal directives.

#include "zekpp/lang/FixedDigits.h"
#include "zekpp/lang/NcNumberFormat.h"
#include "zekpp/tests/lang_TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zekpp::test {
namespace {

// ToFixedDigits rounds the exact binary value. digits holds the rounded digits without leading
// zeros, pointPosition counts how many of them lie before the point (a negative count puts that
// many zeros after the point first), and negative keeps the sign even when no digit is left.
// Example: 0.05 at 3 places gives "50" with point -1, which reads 0.050.
TEST(FixedDigitsTest, RoundsTheExactValueHalfAwayFromZero)
{
    struct Case {
        double value;
        int places;
        const char* digits;
        int point;
        bool negative;
    };
    const Case cases[] = {
        {2.5, 0, "3", 1, false},
        {-2.5, 0, "3", 1, true},
        {0.5, 0, "1", 1, false},
        {0.125, 2, "13", 0, false},
        {0.375, 2, "38", 0, false},
        {1.005, 2, "100", 1, false}, // 1.00499999999999989... in binary
        {0.05, 3, "50", -1, false},
        {0.0004, 3, "", -3, false},
        {-0.0004, 3, "", -3, true},
        {0.0, 2, "", -2, false},
        {1234.5678, 3, "1234568", 4, false},
        {999.9996, 3, "1000000", 4, false},
        {123456789012345.0, 0, "123456789012345", 15, false},
        {1e20, 1, "1000000000000000000000", 21, false},
        {9007199254740993.0, 0, "9007199254740992", 16, false},
        {5e-324, 17, "", -17, false},
    };
    for (const Case& c : cases) {
        const FixedDigits fixed = ToFixedDigits(c.value, c.places);
        EXPECT_EQ(fixed.digits, c.digits) << c.value << " at " << c.places;
        EXPECT_EQ(fixed.pointPosition, c.point) << c.value << " at " << c.places;
        EXPECT_EQ(fixed.negative, c.negative) << c.value << " at " << c.places;
    }
    // NaN gives no digits.
    EXPECT_EQ(ToFixedDigits(std::nan(""), 2).digits, "");
}

// One table row: the literal as it stands after its opening quote, the number that #X prints, and
// the text expected.
struct LiteralCase {
    const char* literal; // without the opening quote
    double value;
    std::string expected;
};

// Lets gtest name a failing row by its literal and its value.
void PrintTo(const LiteralCase& c, std::ostream* os)
{
    *os << '"' << c.literal << " with " << c.value;
}

class LiteralTable : public testing::TestWithParam<LiteralCase> {};

TEST_P(LiteralTable, Formats)
{
    const LiteralCase& c = GetParam();
    TestEngine engine;
    // A closing quote and a tail follow the literal. pos must stop on that quote, at the literal's
    // own length, so the test also proves that FormatOutput ends there.
    const std::string code = std::string(c.literal) + "\"tail";
    std::size_t pos = 0;
    // "TXT" is the text that #$ prints.
    EXPECT_EQ(engine.FormatOutput(code, pos, c.value, std::string("TXT")), c.expected);
    EXPECT_EQ(pos, std::string(c.literal).size());
    EXPECT_FALSE(engine.HasError());
}

// Without options #X prints at most three decimals. Trailing zeros and a bare point are dropped,
// and a value that rounds to zero prints as 0 with no sign. The integer part is limited to nine
// digits: 1e12 gives 999999999, and 999999999.9996 also gives it, because it rounds up past nine
// digits.
const LiteralCase kDefaults[] = {
    {"#X", 1.5, "1.5"},
    {"#X", 2.0, "2"},
    {"#X", -2.25, "-2.25"},
    {"#X", 0.05, "0.05"},
    {"#X", 0.0004, "0"},
    {"#X", -0.0004, "0"},
    {"#X", 1234.5678, "1234.568"},
    {"#X", 0.0, "0"},
    {"#X", -0.0, "0"},
    {"#X", 123456789.0, "123456789"},
    {"#X", 1e12, "999999999"},
    {"#X", -1e12, "-999999999"},
    {"#X", 999999999.9996, "999999999"},
    {"#x", 7.0, "7"},
};
INSTANTIATE_TEST_SUITE_P(Defaults, LiteralTable, testing::ValuesIn(kDefaults));

// #D sets the decimals, and #d sets how many of them stay even when zero; with #d set the point
// stays, so #d0 prints 2.0 as "2.". Rounding is half away from zero, but 1.005 is just below that
// in binary, so #D2 gives 1. #PX puts X where the point goes. #T+ gives non-negative values a plus
// sign, including a value that rounds to zero such as -0.0001.
const LiteralCase kOptions[] = {
    {"#d0#X", 2.0, "2."},
    {"#D0#X", 2.6, "3"},
    {"#D0#X", 2.5, "3"},
    {"#D0#X", -2.5, "-3"},
    {"#D2#X", 0.125, "0.13"},
    {"#D2#X", 1.005, "1"},
    {"#D-#X", 2.6, "3"},
    {"#PX#D3#X", 1.25, "1X25"},
    {"#H4#L0#X", 12.5, "0012.5"},
    {"#H4#h3#X", 5.0, "005"},
    {"#h3#X", 0.5, "000.5"},
    {"#T+#X", 7.0, "+7"},
    {"#T+#X", 0.0, "+0"},
    {"#T+#X", -0.0001, "+0"},
    {"#R #D3#d1#X", 2.5, "2.5  "},
    {"#R #X", 2.0, "2    "},
    {"#r*#d2#X", 2.0, "2.00*"},
    {"#F8#R #X", -1.5, "-1.5    "},
    {"#F8#X", -1.5, "-1.5"},
    {"#H3#X", 123456.0, "999"},
    {"#H3#X", -123456.0, "-999"},
    {"#H3#X", 1000.0, "999"},
    {"#H3#X", -1000.0, "-999"},
    {"#H3#X", 999.9996, "999"},
    {"#H3#D0#X", 999.5, "999"},
    {"#H3#X", 999.9994, "999.999"},
    {"#H?#D0#X", 123456789012345.0, "123456789012345"},
    {"#H5#L*#X", -3.25, "-****3.25"},
    {"#P\x84#X", 1.5, "15"},
    {"#P\x84#X", 2.0, "2"},
    {"#N\x84#X", -1.5, "1.5"},
    {"#N_#X", -1.5, "_1.5"},
    {"#D3#X #D1#X", 2.25, "2.25 2.3"},
};
// #H caps the integer digits and prints a value that is too large as that many nines with no
// decimals: 999.9996 rounds to 1000.000, so #H3 gives 999, while 999.9994 keeps 999.999. #h pads
// with zeros, #L fills between the sign and the digits, #R and #r pad on the right to #F's width,
// and an option holds for each later #X in the literal.
INSTANTIATE_TEST_SUITE_P(Options, LiteralTable, testing::ValuesIn(kOptions));

// #nnn reads up to three digits as one character code and keeps its low byte: #0659 is code 65 and
// then a 9, and #321 is 321 - 256 = 65, the same A. #B and #b write a line end, ## writes a hash,
// #" writes a quote and #$ writes the text.
const LiteralCase kDirectives[] = {
    {"#65#66", 0.0, "AB"},
    {"#0659", 0.0, "A9"},
    {"#321", 0.0, "A"},
    {"#B", 0.0, "\n"},
    {"#b", 0.0, "\n"},
    {"##", 0.0, "#"},
    {"a#\"b", 0.0, "a\"b"},
    {"#$", 0.0, "TXT"},
    {"G01 X#X#B", -0.5, "G01 X-0.5\n"},
};
INSTANTIATE_TEST_SUITE_P(Directives, LiteralTable, testing::ValuesIn(kDirectives));

// Options end with their literal: "#D0#X " rounds 1.5 to 2, and the literal that follows prints
// 1.5 again with the defaults.
TEST(FormatterTest, OptionsHoldUntilTheEndOfTheLiteral)
{
    TestEngine engine;
    ASSERT_EQ(engine.LoadText("M1:[1.5]\"#D0#X \"\"#X\""), std::nullopt);
    engine.CallMacro(1, true);
    EXPECT_EQ(engine.output, "2 1.5");
}

// Without a closing quote the literal runs to the end of the text, and pos stops at the text's
// size. A # as the last character writes nothing, and so does #$ when there is no text.
TEST(FormatterTest, MissingClosingQuoteEndsAtTheText)
{
    TestEngine engine;
    const std::string code = "abc#";
    std::size_t pos = 0;
    EXPECT_EQ(engine.FormatOutput(code, pos, 0.0, std::nullopt), "abc");
    EXPECT_EQ(pos, code.size());
    pos = 0;
    EXPECT_EQ(engine.FormatOutput("#$", pos, 0.0, std::nullopt), "");
}

// Text past 240 characters is read but neither written nor interpreted. pos still reaches the
// quote at 300 + 3 = 303, and the unknown option #Z after the cut raises no error.
TEST(FormatterTest, OneLiteralWritesAtMost240Characters)
{
    TestEngine engine;
    const std::string code = std::string(300, 'a') + "#Z1\"rest";
    std::size_t pos = 0;
    EXPECT_EQ(engine.FormatOutput(code, pos, 0.0, std::nullopt), std::string(240, 'a'));
    EXPECT_EQ(pos, 303u);
    EXPECT_FALSE(engine.HasError());

    // The cap counts per literal: 239 b's and the 0 from #X fill the first literal to exactly 240,
    // and the next literal writes its c anew.
    ASSERT_EQ(engine.LoadText("M1:\"" + std::string(239, 'b') + "#X\"\"c\""), std::nullopt);
    engine.CallMacro(1, true);
    EXPECT_EQ(engine.output, std::string(239, 'b') + "0c");
}

// FormatNcNumber takes the options as a struct. 3.1 at four decimals drops back to the two kept,
// giving "+3.10", and the fill then pads on the right to nine characters. -12.34567 rounds to
// -12.3457 and gains one 0.
TEST(FormatterTest, NumberFormatDirectly)
{
    NcNumberFormat format;
    format.decimals = 4;
    format.keptDecimals = 2;
    format.plusSign = '+';
    format.width = 9;
    format.fill = '0';
    EXPECT_EQ(FormatNcNumber(3.1, format), "+3.100000");
    EXPECT_EQ(FormatNcNumber(-12.34567, format), "-12.34570");
}

} // namespace
} // namespace zekpp::test
