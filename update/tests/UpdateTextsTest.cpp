/*
 * Checks the updater's language handling: Swedish message and form texts are exchanged for English
 * ones only under the English thread locale, and the locale is taken from LC_ALL and LANG. It also
 * checks that the log writes one translated line per call, and that the progress window's title
 * and cancel question follow the locale. LocaleGuard sets the thread locale for a scope and puts
 * the previous one back, so no test leaves its locale to the next. Texts with non-ASCII letters go
 * through Ansi first, because the code under test compares Windows-1252 bytes.
 */
#include "update/Crc32.h"
#include "update/ProgressWindow.h"
#include "update/UpdateLog.h"
#include "update/UpdateTexts.h"

#include "TestSupport.h"

#include "platform/MessageHook.h"

#include <gtest/gtest.h>

#include <cstdlib>

using update::Ansi;

namespace {

// Sets the thread locale for the guard's lifetime; blocks nested in one test use two guards in
// turn to switch languages.
class LocaleGuard {
public:
    explicit LocaleGuard(int locale) : saved_(update::ThreadLocale()) { update::SetThreadLocale(locale); }
    ~LocaleGuard() { update::SetThreadLocale(saved_); }

private:
    // The locale in effect before construction, restored by the destructor.
    int saved_;
};

// One row of a table: the Swedish text given to the code and the English text expected back.
struct TextCase {
    const char* swedish;
    const char* english;
};

// A choice of rows of the message table: composed texts and the line breaks among them.
const TextCase kMessages[] = {
    {"Fel vid Open URL", "Error at Open URL"},
    {"Updateraren startad", "Updater started"},
    {"Söker efter uppdateringar...", "Looking for updates..."},
    {"Laddar ned fillista...", "Downloading file-list"},
    {"Laddar ner fillista...", "Downloading file list..."},
    {"Det finns nya uppdateringar.\rVill du installera dessa nu?", "There are new updates.\r\nDo you want to install them now?"},
    {"Uppdateringar", "Updates"},
    {" - Försök: ", " - Try: "},
    {"Ett fel uppstod vid skrivning av filen \"", "An error occured while writing the file \""},
    {"\"\rKontrollera att filen inte är öppen i något program, eller att programmet inte körs.\r\rVill du försöka igen?",
     "\"\rPlease check that the file is not open in another program.\r\rDo you want to try again?"},
    {"Uppdateringen avbröts!\r\nDet kan eventuellt finnas delvis nedladdade filer..",
     "The update was aborted!!\r\nThere might be partially downloaded files.."},
    {"Uppdateraren har avbrutits. Skrivrättigheter saknas i programmappen.\rKontakta din systemadministratör för hjälp med detta felet.",
     "The update was aborted. There are no write permission in the program folder."},
    {" st uppdaterade/nya filer", " updated/new files."},
    {" ...Klar!", " ... Done!"},
    {" byte...", " byte..."},
    {"Kontroll, avslutar med ok", "File check, quitting with OK"},
};

// Texts of the progress form, exchanged by TranslateFormText and not by LocalizeText.
const TextCase kFormTexts[] = {
    {"Uppdaterar ... ", "Updating ... "},
    {"Programuppdatering", "Software update"},
    {"Avbryt", "Cancel"},
    {"Totalt förlopp:", "Total progress:"},
    {"Aktuell fil:", "Current file:"},
    {"Detta kommer avbryta uppdateringen och kan innebära att en del program bara är delvis uppdaterade.\r\rÄr du säker på att du vill avbryta?",
     "This will abort the update and there might be partially downloaded files remaining.\r\rAre you sure you want to abort the update?"},
};

// Every row of both tables is checked; streaming the Swedish text names the row that failed.
TEST(UpdateTexts, EnglishLocaleExchangesEveryTableText)
{
    LocaleGuard english(update::kLocaleEnglish);
    for (const TextCase& c : kMessages)
        EXPECT_EQ(update::LocalizeText(Ansi(c.swedish)), Ansi(c.english)) << c.swedish;
    for (const TextCase& c : kFormTexts)
        EXPECT_EQ(update::TranslateFormText(Ansi(c.swedish)), Ansi(c.english)) << c.swedish;
}

// Under the Swedish locale the message texts come back as they were given.
TEST(UpdateTexts, SwedishLocaleKeepsTheTexts)
{
    LocaleGuard swedish(update::kLocaleSwedish);
    for (const TextCase& c : kMessages)
        EXPECT_EQ(update::LocalizeText(Ansi(c.swedish)), Ansi(c.swedish));
    EXPECT_EQ(update::TranslateFormText("Avbryt"), "Avbryt");
}

// A trailing space or a lowercase first letter is enough to stop the exchange, and the empty text
// stays empty, so only a whole, exact match is replaced.
TEST(UpdateTexts, OnlyWholeExactTextsAreExchanged)
{
    LocaleGuard english(update::kLocaleEnglish);
    EXPECT_EQ(update::LocalizeText("Uppdateringar "), "Uppdateringar ");
    EXPECT_EQ(update::LocalizeText("uppdateringar"), "uppdateringar");
    EXPECT_EQ(update::LocalizeText(""), "");
    // The form table and the message table are apart.
    EXPECT_EQ(update::LocalizeText("Avbryt"), "Avbryt");
    EXPECT_EQ(update::TranslateFormText("Uppdateringar"), "Uppdateringar");
    // The texts are Windows-1252 bytes.
    EXPECT_EQ(Ansi("Söker"), std::string("S\xF6ker"));
}

// Non-empty LC_ALL wins over LANG ("sv_SE" over "en_GB" gives 1053, "de_DE" over "sv_SE" gives
// 1033); with empty LC_ALL, any sv_ setting of LANG gives 1053 and the rest 1033.
TEST(UpdateTexts, LocaleFromEnvironment)
{
    struct Case {
        const char* lcAll;
        const char* lang;
        int locale;
    } cases[] = {
        {"", "sv_SE.UTF-8", 1053}, {"", "sv_FI", 1053}, {"", "en_US.UTF-8", 1033},
        {"", "C", 1033},           {"de_DE", "sv_SE", 1033}, {"sv_SE", "en_GB", 1053},
    };
    // The environment belongs to the whole process, so the three values are saved and restored at
    // the end to keep later tests unaffected.
    const char* savedAll = std::getenv("LC_ALL");
    const char* savedMessages = std::getenv("LC_MESSAGES");
    const char* savedLang = std::getenv("LANG");
    // Copied into strings because setenv may invalidate the pointers getenv returned.
    const std::string all = savedAll ? savedAll : "", messages = savedMessages ? savedMessages : "",
                      lang = savedLang ? savedLang : "";
    ::unsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        ::setenv("LC_ALL", c.lcAll, 1);
        ::setenv("LANG", c.lang, 1);
        EXPECT_EQ(update::LocaleFromEnvironment(), c.locale) << c.lcAll << " " << c.lang;
    }
    // Each variable is set back to its old value, or removed again if it was absent.
    savedAll ? ::setenv("LC_ALL", all.c_str(), 1) : ::unsetenv("LC_ALL");
    savedMessages ? ::setenv("LC_MESSAGES", messages.c_str(), 1) : ::unsetenv("LC_MESSAGES");
    savedLang ? ::setenv("LANG", lang.c_str(), 1) : ::unsetenv("LANG");
}

// Each call appends one line ending in CRLF, translated with the locale of that moment: "Krav:
// OS=61" has no table row and stays as given, and the Swedish line keeps its 0xF6 byte.
TEST(UpdateLog, OneTranslatedLinePerCallWithCrlf)
{
    update_test::TempFolder folder;
    const update::UpdateLog log(folder.File("update.log"));
    {
        LocaleGuard english(update::kLocaleEnglish);
        log.WriteLog("Updateraren startad");
        log.WriteLog("Krav: OS=61");
    }
    {
        LocaleGuard swedish(update::kLocaleSwedish);
        log.WriteLog(Ansi("Söker efter uppdateringar..."));
    }
    EXPECT_EQ(update_test::ReadFile(folder.File("update.log")),
              "Updater started\r\nKrav: OS=61\r\nS\xF6ker efter uppdateringar...\r\n");
}

// A folder that does not exist makes the first write throw FileError instead of losing the line.
TEST(UpdateLog, UnwritableLogEndsTheRunWithAnError)
{
    const update::UpdateLog log("/nonexistent-folder/update.log");
    EXPECT_THROW(log.WriteLog("x"), update::FileError);
}

// The percent is the whole part of position * 100 / maximum, so 1 of 3 gives 33, and a maximum of
// 0 gives 0% rather than a division by zero.
TEST(UpdaterProgressWindow, TitleShowsWholePercentInTheLanguage)
{
    struct Case {
        int locale, position, maximum;
        const char* title;
    } cases[] = {
        {1033, 2, 4, "Updating ... 50%"},  {1053, 2, 4, "Uppdaterar ... 50%"}, {1033, 1, 3, "Updating ... 33%"},
        {1033, 3, 3, "Updating ... 100%"}, {1033, 0, 0, "Updating ... 0%"},
    };
    for (const Case& c : cases) {
        LocaleGuard guard(c.locale);
        EXPECT_EQ(update::ProgressWindow::ProgressTitle(c.position, c.maximum), c.title);
    }
}

// Two steps from 0 of 4 give 50%; the test expects one title per step and four message pumps over
// the calls.
TEST(UpdaterProgressWindow, StepsSetTheTitleAndLetMessagesRun)
{
    LocaleGuard english(update::kLocaleEnglish);
    update_test::FakeWindow window;
    window.SetMaximum(4);
    window.SetPosition(0);
    window.StepProgress();
    window.StepProgress();
    window.SetCurrentFile("a.fnt");
    window.SetStatusText("x");
    ASSERT_EQ(window.titles.size(), 2u);
    EXPECT_EQ(window.titles.back(), "Updating ... 50%");
    EXPECT_EQ(window.pumps, 4);
    EXPECT_EQ(window.files.back(), "a.fnt");
}

// The hook answers No, Yes, No in turn: only the Yes sets the flag, and the later No does not
// clear it.
TEST(UpdaterProgressWindow, CancelAsksAndOnlyYesSetsTheFlag)
{
    LocaleGuard english(update::kLocaleEnglish);
    platform::ScriptedMessageHook hook;
    hook.answerBoxes({platform::IDNO, platform::IDYES, platform::IDNO});
    update_test::FakeWindow window;
    window.Button1Click();
    EXPECT_FALSE(window.Cancelled());
    window.Button1Click();
    EXPECT_TRUE(window.Cancelled());
    window.Button1Click();  // once set, it stays set
    EXPECT_TRUE(window.Cancelled());
    // The question is asked on each click, even after the flag is set, as a Yes/No box captioned
    // with the English form text.
    ASSERT_EQ(hook.boxes().size(), 3u);
    EXPECT_EQ(hook.boxes()[0].caption, L"Cancel");
    EXPECT_EQ(hook.boxes()[0].flags & platform::MB_TYPEMASK, platform::MB_YESNO);
    EXPECT_EQ(hook.boxes()[0].text.substr(0, 22), L"This will abort the up");
}

} // namespace
