// Language lookup rules, the fallback, the language switch and the shipped file.

#include "SharedTestEnv.h"
#include "platform/IniProfile.h"
#include "shared/LangText.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"

namespace {

// Each test starts from the shared environment with this language file written into the program
// folder.
class LangTextTest : public sharedtest::SharedEnv {
protected:
    void SetUp() override
    {
        SharedEnv::SetUp();
        // The sections cover the lookup edge cases: a Swedish text, section names with '_' in
        // place of '%' and '|', an escaped line break, a trailing backslash, an empty English
        // value, a literal '%', a key beyond ASCII and a value longer than a lookup returns.
        writeLanguageFile({
            "[SUPPORTED_LANGUAGES]",
            "ENG=\"English\"",
            "XX=Other",
            "[More then one decimal dot.]",
            "ENG=Only one decimal point, please.",
            "SVE=Bara ett decimaltecken, tack.",
            "[Value is 50_ _ more]",
            "ENG=Value is fifty per cent or more",
            "[Two lines]",
            "ENG=First line\\nSecond line",
            "[Ends in backslash]",
            "ENG=C:\\Temp\\",
            "[Empty]",
            "ENG=",
            "SVE=Tom",
            "[Percent]",
            "ENG=100% sure, %s and %n stay",
            "[V\xE4rde]", // a key beyond ASCII, in the file's code page
            "ENG=Value",
            "[Long]",
            "ENG=" + std::string(300, 'L'),
        });
    }
};

TEST_F(LangTextTest, LookupRules)
{
    // Each case pairs a stored language setting with a key and the text the lookup must give.
    struct Case {
        const char* language; // nullptr: no "Language" setting
        std::string key;
        std::string expected;
    } cases[] = {
        {nullptr, "More then one decimal dot.", "Only one decimal point, please."},
        {"", "More then one decimal dot.", "Only one decimal point, please."},
        {"SVE", "More then one decimal dot.", "Bara ett decimaltecken, tack."},
        {"sve", "More then one decimal dot.", "Bara ett decimaltecken, tack."},
        {"DEU", "More then one decimal dot.", "More then one decimal dot. TEXT NOT FOUND"},
        {nullptr, "MORE THEN ONE DECIMAL DOT.", "Only one decimal point, please."},
        // '%' and '|' (and line feeds) are written as '_' in section names.
        {nullptr, "Value is 50% | more", "Value is fifty per cent or more"},
        {nullptr, "Value is 50% \n more", "Value is fifty per cent or more"},
        {nullptr, "Value is 51% | more", "Value is 51% | more TEXT NOT FOUND"},
        // "\n" becomes a blank and a line feed: same length as stored.
        {nullptr, "Two lines", "First line \nSecond line"},
        {nullptr, "Ends in backslash", "C:\\Temp\\"},
        {nullptr, "Empty", "Empty TEXT NOT FOUND"},
        {"SVE", "Empty", "Tom"},
        {nullptr, "Percent", "100% sure, %s and %n stay"},
        {nullptr, "Long", std::string(254, 'L')},
        {nullptr, "No such key", "No such key TEXT NOT FOUND"},
    };
    // The cases share one store, so each must begin without the previous case's language.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " / " + (c.language ? c.language : "no setting"));
        // Removing the user store drops any "Language" setting, so a nullptr case really reads
        // with no setting at all.
        DeleteSettingsFile(1);
        if (c.language)
            WriteLanguage(c.language);
        // The cases show the lookup rules: an empty setting behaves like none and gives English,
        // and language codes and keys match in any case. A language with no entry gives the key
        // plus " TEXT NOT FOUND", an empty value counts as missing, and the 300-character value is
        // cut to 254.
        EXPECT_EQ(GetLangText(c.key), c.expected);
    }
    // A failed lookup is answered in the returned text only and must never open a message box.
    EXPECT_TRUE(boxTexts().empty());
}

// The setting is read at each lookup rather than cached, so the narrow and wide lookups both
// follow the latest write.
TEST_F(LangTextTest, LanguageSwitchTakesEffectAtTheNextLookup)
{
    const std::string key = "More then one decimal dot.";
    EXPECT_EQ(GetLangText(key), "Only one decimal point, please.");
    WriteLanguage("SVE");
    EXPECT_EQ(GetLangText(key), "Bara ett decimaltecken, tack.");
    EXPECT_EQ(GetLangTextW(L"More then one decimal dot."), L"Bara ett decimaltecken, tack.");
    WriteLanguage("ENG");
    EXPECT_EQ(GetLangText(key), "Only one decimal point, please.");
}

// The two forms differ when a key is missing: the narrow one keeps the old out text, while the
// wide one leaves it empty.
TEST_F(LangTextTest, TranslateTextLeavesOutUnchangedWhenNotFound)
{
    std::string out = "before";
    EXPECT_FALSE(TranslateText("No such key", &out));
    EXPECT_EQ(out, "before");
    std::wstring wide = L"before";
    EXPECT_FALSE(TranslateTextW(L"No such key", &wide));
    EXPECT_EQ(wide, L"");
}

// The wide key is converted to the file's code page for the lookup, and the stored text is
// converted back, so the 'ä' matches the section name written as byte 0xE4.
TEST_F(LangTextTest, WideLookupUsesTheFilesCodePageBothWays)
{
    EXPECT_EQ(GetLangTextW(L"V\u00E4rde"), L"Value");
    EXPECT_EQ(GetLangTextW(L"Two lines"), L"First line \nSecond line");
    EXPECT_EQ(GetLangTextW(L"Missing \u00E4"), L"Missing \u00E4 TEXT NOT FOUND");
}

// Languages are appended after the entries already in the vectors, in the order of the file.
TEST_F(LangTextTest, SupportedLanguagesAreAppendedInFileOrder)
{
    std::vector<std::string> codes{"OLD"}, names{"Old"};
    ReadSupportedLanguages(&codes, &names);
    EXPECT_EQ(codes, (std::vector<std::string>{"OLD", "ENG", "XX"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Old", "English", "Other"}));
}

TEST_F(LangTextTest, SupportedLanguagesQuotesAndLinesWithoutEquals)
{
    // Quotes around the code and the name are removed and doubled quotes are collapsed. A line
    // without '=' gives an empty code, with the whole line as its name.
    writeLanguageFile({"[SUPPORTED_LANGUAGES]", "\"SVE\"=\"Svenska \"\"ny\"\"\"", "lonely line"});
    std::vector<std::string> codes, names;
    ReadSupportedLanguages(&codes, &names);
    EXPECT_EQ(codes, (std::vector<std::string>{"SVE", ""}));
    EXPECT_EQ(names, (std::vector<std::string>{"Svenska ny", "lonely line"}));

    // Without a language file no languages are listed, and every lookup falls back to the key
    // marked as not found.
    std::filesystem::remove(programDir + "/language.ini");
    codes.clear();
    names.clear();
    ReadSupportedLanguages(&codes, &names);
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(GetLangText("Two lines"), "Two lines TEXT NOT FOUND");
}

// The shipped file holds every text these services look up, in both languages.
TEST(ShippedLanguageFile, HoldsEveryKeyOfTheSharedServicesInEnglishAndSwedish)
{
    // TARNVIK_SOURCE_DIR is set by the build so the test reads the file kept in the source tree.
    const std::string file = std::string(TARNVIK_SOURCE_DIR) + "/data/language.ini";
    const std::string bytes = sharedtest::readBytes(file);
    // Each line feed must follow a carriage return, so a line ending of a bare '\n' anywhere fails
    // the test at that byte.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ASSERT_FALSE(bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) << "bare line feed at byte " << i;

    EXPECT_EQ(platform::getProfileString("SUPPORTED_LANGUAGES", "ENG", "", file), "English");
    EXPECT_EQ(platform::getProfileString("SUPPORTED_LANGUAGES", "SVE", "", file), "Svenska");

    // The keys are written as section names, so '%' and '|' in the original texts appear here as
    // '_'.
    const char* keys[] = {
        "More then one decimal dot.",
        "Incorrect minus (-) sign",
        "Incorrect numeric value, only plus (+) minus (-) and 0-9 allowed.",
        "Edit box designed for numeric value contains illegal characters.",
        "Edit box designed for numeric value is empty",
        "FuncMix::CheckNumberStr(). Component ID can not be found in CMFCRibbonBar",
        "The value is outside the limits of min - max",
        "Settingvalue _s. incorrect numeric value",
        "ERROR_BAD_PATHNAME",
        "ERROR_FILENAME_EXCED_RANGE",
        "ERROR_PATH_NOT_FOUND",
        "ERROR_CANCELLED",
        "Can not find windows temp directory.",
        "No base path sat!",
        "Can not run the updater.",
        "New updates found. Do you you want to download and install them?_Download and installation will perform after aplikation closed.",
        "No updates found, You have the latest version",
    };
    // Both the English and the Swedish entries must be present and non-empty for every key.
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(platform::getProfileString(key, "ENG", "", file).empty());
        EXPECT_FALSE(platform::getProfileString(key, "SVE", "", file).empty());
    }
    // Texts that carry a value keep exactly one "%s" in every language.
    for (const char* key : {"Settingvalue _s. incorrect numeric value", "ERROR_BAD_PATHNAME",
                            "ERROR_FILENAME_EXCED_RANGE", "ERROR_PATH_NOT_FOUND", "ERROR_CANCELLED"}) {
        for (const char* code : {"ENG", "SVE"}) {
            const std::string text = platform::getProfileString(key, code, "", file);
            // Equal first and last positions, together with the check below that one exists, mean
            // the text holds exactly one "%s".
            EXPECT_EQ(text.find("%s"), text.rfind("%s")) << key << " " << code;
            EXPECT_NE(text.find("%s"), std::string::npos) << key << " " << code;
        }
    }
    // The English text of a key given in English is that text itself.
    EXPECT_EQ(platform::getProfileString("Settingvalue _s. incorrect numeric value", "ENG", "", file),
              "Settingvalue %s. incorrect numeric value");
}

} // namespace
