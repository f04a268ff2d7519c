/*
 * Checks that the C-locale number helpers format and parse identically in the default locale and
 * in a locale with a decimal comma. expectCLocaleResults holds every formatting and parsing
 * expectation, and both of the first two tests run it. The later tests check two things. Texts
 * that are not finite numbers are reported through a flag, with zero characters used. Integer
 * parsing reports when a value was clamped.
 */
#include "platform/CNumber.h"

#include <clocale>
#include <climits>
#include <gtest/gtest.h>
#include <string>

using namespace platform;

namespace {

// Both locale tests share this function, so the comma-locale run checks exactly the same results
// as the default run.
void expectCLocaleResults()
{
    EXPECT_EQ(cFormat("%f", 0.5), "0.500000");
    EXPECT_EQ(cFormatFixed(2.0), "2.000000");
    EXPECT_EQ(cFormatFixed(-0.5), "-0.500000");
    EXPECT_EQ(cFormat("%.3f", 1234.56789), "1234.568");
    EXPECT_EQ(cFormat("%g", 0.0001), "0.0001");
    EXPECT_EQ(cFormat("%g", 1e20), "1e+20");
    EXPECT_EQ(cFormat("X%dY%sZ", 7, "ab"), "X7YabZ");
    EXPECT_EQ(cFormatInt(-42), "-42");
    // 1e300 has 301 digits before the point; ".0" brings the text to 303 characters.
    EXPECT_EQ(cFormat("%.1f", 1e300).size(), 303u); // longer than any small buffer

    // used counts the characters taken. "  -2.25e1x" takes 2 blanks plus 7 number characters,
    // giving 9. "1,5" stops at the comma with value 1 and 1 used, and that must hold even under a
    // comma locale.
    const struct {
        const char* text;
        double value;
        std::size_t used;
    } doubles[] = {
        {"1.5", 1.5, 3}, {"1.5abc", 1.5, 3}, {"  -2.25e1x", -22.5, 9}, {".5", 0.5, 2},
        {"1,5", 1.0, 1}, {"abc", 0.0, 0}, {"", 0.0, 0}, {"-", 0.0, 0}, {"+3.", 3.0, 3},
    };
    for (const auto& c : doubles) {
        // Starting at 99 makes a parse that never writes used fail the check; texts without a
        // number must set it to 0.
        std::size_t used = 99;
        EXPECT_DOUBLE_EQ(cParseDouble(c.text, &used), c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
    // The view ends the text, even when more digits follow in memory.
    const std::string longer = "12.75";
    // The view holds "12.7", so the parse must stop at the view's end rather than read the '5'
    // stored after it.
    EXPECT_DOUBLE_EQ(cParseDouble(std::string_view(longer).substr(0, 4)), 12.7);

    // The point ends an integer: "3.9" gives 3 with 1 used. Out-of-range texts clamp to INT_MAX or
    // INT_MIN yet still count all 11 or 12 characters as used.
    const struct {
        const char* text;
        int value;
        std::size_t used;
    } ints[] = {
        {"12abc", 12, 2}, {" -5", -5, 3}, {"+7", 7, 2}, {"abc", 0, 0}, {"3.9", 3, 1},
        {"99999999999", INT_MAX, 11}, {"-99999999999", INT_MIN, 12},
    };
    for (const auto& c : ints) {
        std::size_t used = 99;
        EXPECT_EQ(cParseInt(c.text, &used), c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
    EXPECT_EQ(cAtoi("42"), 42);
    EXPECT_DOUBLE_EQ(cAtof("0.25"), 0.25);
}

} // namespace

TEST(CNumber, FormatsAndParsesInTheCLocale)
{
    expectCLocaleResults();
}

TEST(CNumber, IgnoresACommaLocaleOfTheProcess)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "sv_SE.UTF-8", "sv_SE.utf8", "fr_FR.UTF-8", "de_DE"};
    const char* found = nullptr;
    // setlocale returns null for a name that is not installed, so the first name that works is
    // kept.
    for (const char* name : names)
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    if (!found)
        FAIL() << "no locale with a decimal comma is installed (scripts/setup makes sv_SE.UTF-8 and de_DE.UTF-8)";
    // Confirms that the chosen locale really prints "0,5"; without this the test could pass
    // without exercising a comma at all.
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    const bool comma = std::string(probe) == "0,5";
    expectCLocaleResults();
    std::setlocale(LC_ALL, before.c_str());
    // The comma check comes after the locale is restored, so the process is back in its old locale
    // whatever the result.
    EXPECT_TRUE(comma) << found << " gave " << probe;
}

// Whatever strtod makes of them, these are no numbers: a file that holds one is
// damaged, and the reader must be able to tell that from a missing number.
TEST(CNumber, ANumberThatIsNotFiniteIsNoNumber)
{
    // A 401-digit integer is beyond any double; together with the NaN, infinity and huge hex
    // spellings it must give value 0, 0 used, and the flag set.
    const std::string hugeDigits = "1" + std::string(400, '0');
    const std::string cases[] = {"1e400", hugeDigits, "-" + hugeDigits, hugeDigits + ".5", "nan", "NaN(1)",
                                 "inf", "-inf", "+Infinity", "0x1p5000"};
    for (const std::string& text : cases) {
        std::size_t used = 99;
        bool nonFinite = false;
        EXPECT_EQ(cParseDouble(text, &used, &nonFinite), 0.0) << text;
        EXPECT_EQ(used, 0u) << text;
        EXPECT_TRUE(nonFinite) << text;
        EXPECT_EQ(cAtof(text), 0.0) << text;
    }
    // Finite numbers, and texts without a number, are not damaged.
    for (const char* text : {"1e300", "1e-400", "abc", "", "12.5"}) {
        // The flag starts true so that each call has to clear it. "1e-400" is too small for a
        // double but still counts as finite.
        bool nonFinite = true;
        cParseDouble(text, nullptr, &nonFinite);
        EXPECT_FALSE(nonFinite) << text;
    }
    EXPECT_DOUBLE_EQ(cParseDouble("1e300"), 1e300);
}

TEST(CNumber, TellsWhenAnIntegerWasClamped)
{
    const std::string hugeDigits = "1" + std::string(400, '0');
    const struct {
        std::string text;
        bool clamped;
    } cases[] = {
        {hugeDigits, true}, {"-" + hugeDigits, true}, {"2147483648", true}, {"-2147483649", true},
        {"2147483647", false}, {"-2147483648", false}, {"12", false}, {"abc", false},
    };
    for (const auto& c : cases) {
        // The flag starts opposite to the expected result, so every call must write it. 2147483648
        // and -2147483649 lie one past the int limits; the limits themselves are not clamped.
        bool outOfRange = !c.clamped;
        cParseInt(c.text, nullptr, &outOfRange);
        EXPECT_EQ(outOfRange, c.clamped) << c.text;
    }
    bool outOfRange = false;
    // 99999999999 fits the long parse without clamping; only the 401-digit text is out of range.
    EXPECT_EQ(cParseLong("99999999999", nullptr, &outOfRange), 99999999999LL);
    EXPECT_FALSE(outOfRange);
    cParseLong(hugeDigits, nullptr, &outOfRange);
    EXPECT_TRUE(outOfRange);
}
