// The message formatter: a translated text is never a printf format.

#include <gtest/gtest.h>

#include "shared/TextFormat.h"

using shared::FormatText;
using shared::FormatTextW;

TEST(FormatText, FillsOnlyTheSuppliedPlaceholdersOfTheirKind)
{
    struct Case {
        std::string result, expected;
    } cases[] = {
        {FormatText("Settingvalue %s. incorrect", {"Param.ToolDia"}), "Settingvalue Param.ToolDia. incorrect"},
        {FormatText("%d files, %c, %f", {3, 'x', 0.5}), "3 files, x, 0.500000"},
        {FormatText("%f", {-2.0}), "-2.000000"},
        // Nothing supplied: every "%" stays as it stands.
        {FormatText("100% sure %s %d %n %x"), "100% sure %s %d %n %x"},
        // More placeholders than values.
        {FormatText("%s and %s", {"one"}), "one and %s"},
        // A value of another kind does not fill the placeholder; it waits for its own.
        {FormatText("%d then %s", {"text"}), "%d then text"},
        {FormatText("%%s", {"v"}), "%v"},
        {FormatText("ends in %", {"v"}), "ends in %"},
        {FormatText("%5s %-d %ls", {"v", 1}), "%5s %-d %ls"},
        {FormatText("%s", {std::string("a%sb")}), "a%sb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected);
}

TEST(FormatText, WideTwin)
{
    EXPECT_EQ(FormatTextW(L"The specified file was not found %s", {L"/x/\u00E5.exe"}),
              L"The specified file was not found /x/\u00E5.exe");
    EXPECT_EQ(FormatTextW(L"%d%% %c %f %s", {7, L'\u20AC', 1.25}), L"7%% \u20AC 1.250000 %s");
}
