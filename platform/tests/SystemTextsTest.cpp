/*
 * Checks how the system locale is picked from environment variables and how framework texts come
 * out in that locale's language. The fixture sets the language back to "C" after each test, so a
 * test that switches to Swedish leaves English for the next one.
 */
#include "platform/SystemTexts.h"

#include "platform/tests/LocaleVariables.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

class SystemTextsTest : public ::testing::Test {
protected:
    void TearDown() override { setSystemTextLanguage("C"); }

    platformtest::LocaleVariables unset{nullptr};
};

// The order shown is that LC_ALL beats LC_MESSAGES, which beats LANG, and a variable set to the
// empty string is skipped.
TEST_F(SystemTextsTest, TheLocaleComesFromTheFirstVariableSet)
{
    EXPECT_EQ(systemLocaleName(), "C");
    ::setenv("LANG", "sv_SE.UTF-8", 1);
    EXPECT_EQ(systemLocaleName(), "sv_SE.UTF-8");
    ::setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
    EXPECT_EQ(systemLocaleName(), "de_DE.UTF-8");
    ::setenv("LC_ALL", "", 1); // empty counts as not set
    EXPECT_EQ(systemLocaleName(), "de_DE.UTF-8");
    ::setenv("LC_ALL", "en_GB", 1);
    EXPECT_EQ(systemLocaleName(), "en_GB");
}

TEST_F(SystemTextsTest, FrameworkTextsInTheSystemsLanguage)
{
    // Any locale whose language part is "sv", with or without a region and encoding, gives
    // Swedish; "svx" is another language and falls back to English.
    const struct {
        const char* locale;
        const wchar_t* question;
    } cases[] = {
        {"sv_SE", L"Vill du spara ändringarna i Ritning 50%2?"},
        {"sv", L"Vill du spara ändringarna i Ritning 50%2?"},
        {"sv_FI.UTF-8", L"Vill du spara ändringarna i Ritning 50%2?"},
        {"svx_XX", L"Save changes to Ritning 50%2?"},
        {"en_US", L"Save changes to Ritning 50%2?"},
        {"C", L"Save changes to Ritning 50%2?"},
    };
    for (const auto& c : cases) {
        setSystemTextLanguage(c.locale);
        // An argument is put in as it is, also when it holds a placeholder of its own.
        EXPECT_EQ(formatSystemText("Save changes to %1?", {L"Ritning 50%2", L"unused"}), c.question) << c.locale;
    }
    setSystemTextLanguage("sv_SE");
    // A text the table lacks comes back unchanged here, but the Qt lookup gives nullptr.
    EXPECT_EQ(systemText("A text the table lacks"), L"A text the table lacks");
    EXPECT_STREQ(swedishQtText("QPlatformTheme", "&Yes"), "&Ja");
    EXPECT_EQ(swedishQtText("QPlatformTheme", "No such text"), nullptr);
}

} // namespace
