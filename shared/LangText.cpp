/*
 * Looks up user texts in language.ini, opening the file anew on each call, under the language
 * LanguageCode picks at that moment. For the rest of the run, the stored code is overridden by
 * unkeptLanguage. WriteLanguage fills it only when storing fails and clears it on success, and
 * ForgetChosenLanguage clears it too. TranslateText does all the work; the wide functions and the
 * Get functions only convert text or add a fallback around it.
 */
#include "shared/LangText.h"

#include "platform/TextCodec.h"
#include "shared/CIniAccess.h"
#include "shared/FuncMix.h"
#include "shared/SettingsFile.h"

namespace {
const char* const kNotFound = " TEXT NOT FOUND";

// The language the user chose in this run when the store did not keep it:
// the texts speak it all the same until the run ends.
std::string& unkeptLanguage()
{
    static std::string code;
    return code;
}
} // namespace

namespace shared {

void ForgetChosenLanguage()
{
    unkeptLanguage().clear();
}

std::string LanguageCode()
{
    std::string code = unkeptLanguage();
    // The run's unkept choice wins. Otherwise a failed read and an empty stored code both fall
    // back to "ENG".
    if (code.empty() && (!ReadSettingString(kStoreUser, "Language", code) || code.empty()))
        code = "ENG";
    return code;
}

std::string LanguageFilePath()
{
    std::string folder;
    FuncMix::GetExeFolder(folder);
    return folder + "/language.ini";
}

} // namespace shared

bool TranslateText(std::string key, std::string* out)
{
    const std::string code = shared::LanguageCode();

    // The key is a copy, so the caller's text keeps its characters; "a%b" is looked up as "a_b".
    for (char& ch : key)
        if (ch == '\n' || ch == '%' || ch == '|')
            ch = '_';

    CIniAccess ini;
    ini.SetFileName(shared::LanguageFilePath());
    std::string value = ini.ReadString(key, code);
    // An empty value counts as not found, so the caller's out keeps what it held.
    if (value.empty())
        return false;

    // "\n" written in the file becomes a blank and a line feed, so the length stays.
    for (std::size_t i = 0; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && value[i + 1] == 'n') {
            value[i] = ' ';
            value[i + 1] = '\n';
            ++i;
        }
    }
    *out = std::move(value);
    return true;
}

std::string GetLangText(const std::string& key)
{
    std::string text;
    if (TranslateText(key, &text))
        return text;
    return key + kNotFound;
}

std::string GetLangTextOrKey(const std::string& key)
{
    std::string text;
    return TranslateText(key, &text) ? text : key;
}

bool TranslateTextW(std::wstring key, std::wstring* out)
{
    std::string text;
    const bool found = TranslateText(platform::wideToCp1252(key), &text);
    *out = found ? platform::cp1252ToWide(text) : std::wstring();
    return found;
}

std::wstring GetLangTextW(const std::wstring& key)
{
    std::wstring text;
    if (TranslateTextW(key, &text))
        return text;
    return key + L" TEXT NOT FOUND";
}

bool WriteLanguage(const std::string& code, platform::FileError* why)
{
    if (WriteSettingString(shared::kStoreUser, "Language", code, why)) {
        // Success drops any earlier unkept choice, so the stored code governs again.
        unkeptLanguage().clear();
        return true;
    }
    // Storing failed, but the code still governs every lookup for the rest of this run.
    unkeptLanguage() = code;
    return false;
}

void ReadSupportedLanguages(std::vector<std::string>* codes, std::vector<std::string>* names)
{
    CIniAccess ini;
    ini.SetFileName(shared::LanguageFilePath());
    for (std::string line : ini.ReadSection("SUPPORTED_LANGUAGES")) {
        // Quotes are removed before the split, so "XX"="Name" yields the code XX and the name
        // Name.
        std::erase(line, '"');
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            codes->push_back(std::string());
            names->push_back(line);
        } else {
            codes->push_back(line.substr(0, eq));
            names->push_back(line.substr(eq + 1));
        }
    }
}
