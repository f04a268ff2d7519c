// The shared number checks, their messages, range readers and conversions.

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "FakeDialog.h"
#include "SharedTestEnv.h"
#include "shared/FuncMix.h"

namespace {

using sharedtest::FakeDialog;
using sharedtest::FakeRibbon;

// Matched word for word, spelling included: CheckNumberStr shows one of the first three for
// damaged text, and the range readers show kOutside for a number beyond its limits.
const std::wstring kIllegalChars = L"Incorrect numeric value, only plus (+) minus (-) and 0-9 allowed.";
const std::wstring kMinus = L"Incorrect minus (-) sign";
const std::wstring kTwoDots = L"More then one decimal dot.";
const std::wstring kOutside = L"The value is outside the limits of min - max";

class NumericEntryTest : public sharedtest::SharedEnv {
protected:
    // The one message shown since the last call ("" when none).
    std::wstring takeMessage()
    {
        const std::vector<std::wstring> texts = boxTexts();
        // Clearing after reading is what makes the next call see only newer boxes; a check that
        // showed two boxes fails the expectation below yet still gives its first text.
        hook.clear();
        EXPECT_LE(texts.size(), 1u);
        return texts.empty() ? std::wstring() : texts.front();
    }

    // Ids in the fake dialog: kEdit holds the text under test, kLabel the caption that the field
    // messages quote.
    enum { kEdit = 1001, kLabel = 1002 };
    FakeDialog dialog;
};

// A 1 and 400 zeros, 1e400, is far beyond the largest double (about 1.8e308); the tests expect it
// refused, never turned into infinity or a clamped value.
const std::string kHugeDigits = "1" + std::string(400, '0'); // beyond the range of a double
const std::string kHugeNegative = "-" + kHugeDigits;

// Comma and dot both mark decimals; empty text and a lone minus read as 0, a bare leading or
// trailing dot is accepted, and a plus, exponent or blank is an illegal character.
TEST_F(NumericEntryTest, CheckNumberStrDouble)
{
    struct Case {
        std::string text;
        bool ok;
        double value;
        std::wstring message;
    } cases[] = {
        {"1,5", true, 1.5, L""},
        {"1.5", true, 1.5, L""},
        {"-12.25", true, -12.25, L""},
        {"", true, 0.0, L""},
        {"-", true, 0.0, L""},
        {".5", true, 0.5, L""},
        {"7.", true, 7.0, L""},
        {"+5", false, 0, kIllegalChars},
        {"1e5", false, 0, kIllegalChars},
        {" 1", false, 0, kIllegalChars},
        {"1.2,3", false, 0, kTwoDots},
        {"1..2", false, 0, kTwoDots},
        {"5-", false, 0, kMinus},
        {"--5", false, 0, kMinus},
        // Numbers that are not finite are refused like any other damaged text.
        {kHugeDigits, false, 0, kIllegalChars},
        {kHugeNegative, false, 0, kIllegalChars},
        {kHugeDigits + ",5", false, 0, kIllegalChars},
        {"1e400", false, 0, kIllegalChars},
        {"nan", false, 0, kIllegalChars},
        {"inf", false, 0, kIllegalChars},
        {"-inf", false, 0, kIllegalChars},
        // The largest numbers whose "%f" text (199 characters) the fields still
        // show, and the first ones beyond.
        {"1" + std::string(191, '0'), true, 1e191, L""},
        {"-1" + std::string(190, '0'), true, -1e190, L""},
        {"1" + std::string(192, '0'), false, 0, kIllegalChars},
        {"-1" + std::string(191, '0'), false, 0, kIllegalChars},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Seeded with 99 so a refusal is seen to leave the output untouched; only an accepted text
        // writes the value.
        double value = 99.0;
        // The digit limit follows from the width: "%f" prints 1e191 as 192 digits, a dot and six
        // decimals, 199 characters, while 1e192 needs 200; a minus takes one place, so -1e190 is
        // the largest negative.
        EXPECT_EQ(FuncMix::CheckNumberStr(c.text, &value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 99.0);
        EXPECT_EQ(takeMessage(), c.message);
    }
}

// Unlike the double check, a minus after digits is accepted and the value is read up to it ("12-3"
// gives 12), only a second minus is refused; dot and comma are illegal, and 2147483648 is refused,
// not clamped.
TEST_F(NumericEntryTest, CheckNumberStrInt)
{
    struct Case {
        std::string text;
        bool ok;
        int value;
        std::wstring message;
    } cases[] = {
        {"42", true, 42, L""},
        {"-42", true, -42, L""},
        {"12-3", true, 12, L""}, // only a second minus is refused
        {"5-3", true, 5, L""},
        {"", true, 0, L""},
        {"1.5", false, 0, kIllegalChars},
        {"1,5", false, 0, kIllegalChars},
        {"-1-2", false, 0, kMinus},
        {"2147483647", true, INT_MAX, L""},
        {"-2147483648", true, INT_MIN, L""},
        // A number beyond the int range is damaged, not the nearest int.
        {"2147483648", false, 0, kIllegalChars},
        {"99999999999", false, 0, kIllegalChars},
        {kHugeDigits, false, 0, kIllegalChars},
        {kHugeNegative, false, 0, kIllegalChars},
        {"nan", false, 0, kIllegalChars},
        {"inf", false, 0, kIllegalChars},
        {"-inf", false, 0, kIllegalChars},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 99;
        EXPECT_EQ(FuncMix::CheckNumberStr(c.text, &value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 99);
        EXPECT_EQ(takeMessage(), c.message);
    }
}

// A field message is the general text, then the label in quotes after three blanks; the detailed
// double check adds the reason naming the bad character, while the not-empty checks put an arrow
// before the label and give no reason.
TEST_F(NumericEntryTest, FieldMessagesNameTheLabel)
{
    const std::wstring illegal = L"Edit box designed for numeric value contains illegal characters.";
    const std::wstring empty = L"Edit box designed for numeric value is empty";
    // A label of two words: the blanks between the parts are plain blanks.
    dialog.texts[kLabel] = "Tool number";
    const std::wstring named = L"   \" Tool number \" ";
    const std::wstring pointer = L"   --> \" Tool number \" ";
    struct Case {
        int kind; // 0 detailed double, 1 not-empty double, 2 not-empty int
        const char* text;
        bool ok;
        std::wstring message;
    } cases[] = {
        {0, "1.2.3", false, illegal + named + L"More than one decimal point sign: ( . or , )"},
        {0, "-1-", false, illegal + named + L"More than one minus sign: ( - )"},
        {0, "1-", false, illegal + named + L"Improper placement of the minus sign: ( - )"},
        {0, "1a", false, illegal + named + L"Illegal character: ( a )"},
        {0, "5%", false, illegal + named + L"Illegal character: ( % )"},
        {0, "", true, L""},
        {1, "", false, empty + pointer},
        {1, "1x", false, illegal + pointer},
        {1, "2,5", true, L""},
        {2, "", false, empty + pointer},
        {2, "1.5", false, illegal + pointer},
        {2, "3-", false, illegal + pointer},
        {2, "-3", true, L""},
    };
    // Kind 0 accepts empty text silently, kinds 1 and 2 refuse it with the empty message; kind 2
    // calls a trailing minus illegal, not a misplaced sign.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
        dialog.texts[kEdit] = c.text;
        double real = 0;
        int number = 0;
        bool ok = false;
        if (c.kind == 0)
            ok = FuncMix::CheckDlgNumberStr(dialog, kEdit, kLabel, &real);
        else if (c.kind == 1)
            ok = FuncMix::CheckDlgNumberStrNotEmpty(dialog, kEdit, kLabel, &real);
        else
            ok = FuncMix::CheckDlgIntStrNotEmpty(dialog, kEdit, kLabel, &number);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(takeMessage(), c.message);
    }
}

// Readers 0 and 3 take no limits: GetDlgDouble refuses 123456 and takes -99999.9999, GetDlgInt
// takes 999999 and refuses 1000000. Empty text reads as 0 for GetDlgDouble and for
// GetWndDoubleInRange (so outside 1 to 2), while GetDlgDoubleInRange and GetDlgInt refuse it with
// another message.
TEST_F(NumericEntryTest, RangeReadersSetZeroOnEveryFailure)
{
    dialog.texts[kLabel] = "Feed";
    struct Case {
        int reader; // 0 GetDlgDouble, 1 GetDlgDoubleInRange, 2 GetWndDoubleInRange, 3 GetDlgInt
        const char* text;
        double min, max;
        bool ok;
        double value;
        bool outsideMessage;
    } cases[] = {
        {0, "123456", 0, 0, false, 0.0, true}, // above 99999.9999
        {0, "-99999.9999", 0, 0, true, -99999.9999, false},
        {0, "", 0, 0, true, 0.0, false},
        {1, "0.5", 0, 1, true, 0.5, false},
        {1, "1", 0, 1, true, 1.0, false},
        {1, "1.001", 0, 1, false, 0.0, true},
        {1, "-5", DBL_MIN, DBL_MAX, true, -5.0, false},
        {1, "-5", 0, DBL_MAX, false, 0.0, true},
        {1, "", 0, 1, false, 0.0, false},
        {2, "", 1, 2, false, 0.0, true},
        {2, "x", 0, 1, false, 0.0, false},
        {3, "999999", 0, 0, true, 999999, false},
        {3, "1000000", 0, 0, false, 0.0, true},
        {3, "", 0, 0, false, 0.0, false},
        // More digits than a double holds: outside every limit, not 0.
        {0, kHugeDigits.c_str(), 0, 0, false, 0.0, true},
        {1, kHugeNegative.c_str(), DBL_MIN, DBL_MAX, false, 0.0, true},
        {3, kHugeDigits.c_str(), 0, 0, false, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reader) + " " + c.text);
        dialog.texts[kEdit] = c.text;
        // Seeded with 77 so that every refusal is seen to write 0, not to leave the old value.
        double real = 77.0;
        int number = 77;
        bool ok = false;
        switch (c.reader) {
        case 0: ok = FuncMix::GetDlgDouble(dialog, kEdit, kLabel, &real); break;
        case 1: ok = FuncMix::GetDlgDoubleInRange(dialog, kEdit, kLabel, c.min, c.max, &real); break;
        case 2: ok = FuncMix::GetWndDoubleInRange(dialog, kEdit, kLabel, c.min, c.max, &real); break;
        default: ok = FuncMix::GetDlgInt(dialog, kEdit, kLabel, &number); real = number; break;
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(real, c.value);
        const std::wstring message = takeMessage();
        EXPECT_EQ(message == kOutside, c.outsideMessage) << std::string(message.begin(), message.end());
        // Every refusal shows exactly one message and every success none.
        EXPECT_EQ(message.empty(), c.ok);
    }
}

// DBL_MIN to DBL_MAX and INT_MIN to INT_MAX act as no limit, replaced by fixed bounds: -5 passes
// with min DBL_MIN, the smallest positive double, but fails with min 0, and plus or minus 100000
// fail.
TEST_F(NumericEntryTest, InRangeReplacesTheNoLimitValues)
{
    EXPECT_TRUE(FuncMix::InRange(0.5, 0, 1));
    EXPECT_TRUE(FuncMix::InRange(-5.0, DBL_MIN, DBL_MAX));
    EXPECT_FALSE(FuncMix::InRange(-100000.0, DBL_MIN, DBL_MAX));
    EXPECT_FALSE(FuncMix::InRange(100000.0, DBL_MIN, DBL_MAX));
    EXPECT_FALSE(FuncMix::InRange(-5.0, 0, DBL_MAX));
    EXPECT_TRUE(FuncMix::InRange(-999999, INT_MIN, INT_MAX));
    EXPECT_FALSE(FuncMix::InRange(1000000, INT_MIN, INT_MAX));
    EXPECT_FALSE(FuncMix::InRange(-1, 0, INT_MAX));
}

// Ribbon edits follow the dialog rules: comma decimals, 0 on refusal, the arrow message with the
// ribbon label. An id the ribbon lacks gives its own message when reading and writing, and the
// writer then adds no edit.
TEST_F(NumericEntryTest, RibbonEdits)
{
    FakeRibbon ribbon;
    ribbon.edits[500] = "2,5";
    ribbon.labels[500] = "Grid X";
    double value = 9;
    EXPECT_TRUE(FuncMix::GetRibbonDouble(ribbon, 500, 0.001, 100, &value));
    EXPECT_EQ(value, 2.5);
    ribbon.edits[500] = "2a";
    EXPECT_FALSE(FuncMix::GetRibbonDouble(ribbon, 500, 0.001, 100, &value));
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(takeMessage(), L"Edit box designed for numeric value contains illegal characters.   --> \" Grid X \" ");
    EXPECT_FALSE(FuncMix::GetRibbonDouble(ribbon, 501, 0, 1, &value));
    EXPECT_EQ(takeMessage(), L"FuncMix::CheckNumberStr(). Component ID can not be found in CMFCRibbonBar");

    // Two decimals are cut, not rounded: 0.125 is written as "0.12".
    FuncMix::SetRibbonDouble(ribbon, 500, 2, 0.125);
    EXPECT_EQ(ribbon.edits[500], "0.12");
    FuncMix::SetRibbonDouble(ribbon, 502, 2, 1.0);
    EXPECT_EQ(ribbon.edits.count(502), 0u);
    EXPECT_EQ(takeMessage(), L"FuncMix::CheckNumberStr(). Component ID can not be found in CMFCRibbonBar");
}

// FormatNumber cuts to the given decimals without rounding ("12.3456789" to 12.3456, "-3.999999"
// with 2 to -3.99), drops trailing zeros and a bare dot, keeps a comma, and turns minus zero,
// damaged text and 200 digits into "0".
TEST_F(NumericEntryTest, FormatNumberAndFieldWriters)
{
    struct Case {
        const char* text;
        int decimals;
        const char* expected;
    } cases[] = {
        {"2.500000", 4, "2.5"},     {"3.000000", 4, "3"},       {"-0.000000", 4, "0"},
        {"0.000000", 4, "0"},       {"12.3456789", 4, "12.3456"}, {"7", 4, "7"},
        {"1,250", 4, "1,25"},       {"1.2.3", 4, "0"},          {"1.5x", 4, "0"},
        {"-3.999999", 2, "-3.99"},  {"2.5", 0, "2"},
        // A value that is no number shows as no text, never as a word.
        {"inf", 4, ""},             {"-inf", 4, ""},            {"nan", 4, ""},  {"-nan", 4, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        FuncMix::FormatNumber(text, c.decimals);
        EXPECT_EQ(text, c.expected) << c.text;
    }
    std::string longText(200, '1');
    FuncMix::FormatNumber(longText, 4);
    EXPECT_EQ(longText, "0");

    // SetDlgDouble writes through the same rule with four decimals: -12.345678 shows as -12.3456,
    // 1.0 as "1", and infinity or NaN as an empty field.
    FuncMix::SetDlgDouble(dialog, 7, 0.125);
    EXPECT_EQ(dialog.texts[7], "0.125");
    FuncMix::SetDlgDouble(dialog, 7, 1.0);
    EXPECT_EQ(dialog.texts[7], "1");
    FuncMix::SetDlgDouble(dialog, 7, -12.345678);
    EXPECT_EQ(dialog.texts[7], "-12.3456");
    FuncMix::SetDlgDouble(dialog, 7, std::numeric_limits<double>::infinity());
    EXPECT_EQ(dialog.texts[7], "");
    FuncMix::SetDlgDouble(dialog, 7, std::nan(""));
    EXPECT_EQ(dialog.texts[7], "");
    FuncMix::SetDlgInt(dialog, 8, -4);
    EXPECT_EQ(dialog.texts[8], "-4");
}

// The expectations fit negating the angle and adding one turn only when the result is negative: 90
// gives -pi/2 + 2pi = 4.712..., -90 gives pi/2, and 450 gives -5pi/2 + 2pi = -pi/2; CwRadToDeg
// mirrors it, pi/2 giving 270.
TEST_F(NumericEntryTest, AnglesComparisonAndSpins)
{
    EXPECT_DOUBLE_EQ(FuncMix::CwDegToRad(90), 4.71238898038469);
    EXPECT_DOUBLE_EQ(FuncMix::CwDegToRad(-90), M_PI / 2);
    EXPECT_DOUBLE_EQ(FuncMix::CwDegToRad(0), 0.0);
    // No turn is 0, never -0 (a stored -0 reads back as "-0").
    for (double zero : {0.0, -0.0}) {
        EXPECT_FALSE(std::signbit(FuncMix::CwDegToRad(zero)));
        EXPECT_FALSE(std::signbit(FuncMix::CwRadToDeg(zero)));
    }
    EXPECT_DOUBLE_EQ(FuncMix::CwDegToRad(450), -7.853981633974483 + 6.283185307179586); // lifted once only
    EXPECT_DOUBLE_EQ(FuncMix::CwRadToDeg(M_PI / 2), 270.0);
    EXPECT_DOUBLE_EQ(FuncMix::CwRadToDeg(-M_PI / 2), 90.0);
    // The tolerance lies between 0.0009 and 0.0011.
    EXPECT_TRUE(FuncMix::NearlyEqual(1.0, 1.0009));
    EXPECT_FALSE(FuncMix::NearlyEqual(1.0, 1.0011));

    struct Step {
        double value;
        bool down;
        double expected;
    } steps[] = {
        {1.0, false, 2.0}, {1.0, true, 0.9}, {0.1, true, 0.09}, {0.0, false, 0.001},
        {5.0, true, 4.0},  {0.5, false, 0.6}, {0.05, true, 0.04}, {-1.0, true, -1.001},
    };
    // The step follows the value's decade: from 5 down is 1, from 0.5 up 0.1, but at an exact
    // power of ten the downward step comes from the decade below (1 to 0.9); 0 up and -1 down move
    // by 0.001.
    for (const Step& s : steps)
        EXPECT_NEAR(FuncMix::SpinStep(s.value, s.down), s.expected, 1e-12) << s.value << " " << s.down;

    FuncMix::ReplaceWithComboBox(dialog);
    EXPECT_EQ(dialog.replaced, std::make_pair(1352, 0x9867A1));
}

} // namespace
