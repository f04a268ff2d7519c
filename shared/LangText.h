#pragma once
// User-visible texts from language.ini beside the program: one section per
// text key (every line feed, '%' and '|' of the key written as '_'), one key
// per language code, the translation as value ("\n" in it stands for a line
// break). The language code is the per-user setting "Language", "ENG" when
// it is missing, or the one chosen in this run that the store did not keep.
// Nothing is cached: each lookup reads both files anew.
//
// A translation is a text, never a printf format: fill its placeholders with
// shared::FormatText (TextFormat.h).

#include <string>
#include <vector>

namespace platform {
struct FileError;
}

// The translation of the key. False, out unchanged, when there is no
// non-empty translation.
bool TranslateText(std::string key, std::string* out);
// The translation, or the key as passed followed by " TEXT NOT FOUND".
std::string GetLangText(const std::string& key);
// The translation, or the key itself: for texts the program adds of its own
// (reasons under a message), which read as written where no language file
// has them.
std::string GetLangTextOrKey(const std::string& key);

// Wide twins: the key is narrowed to Windows-1252 (the file's code page) and
// the translation widened from it. TranslateTextW always assigns out ("" when
// nothing was found).
bool TranslateTextW(std::wstring key, std::wstring* out);
std::wstring GetLangTextW(const std::wstring& key);

// Stores the language code for the next lookup; false, with the reason, when
// it could not be kept: the lookups of this run then use the code all the same.
bool WriteLanguage(const std::string& code, platform::FileError* why = nullptr);

// Appends, for each line of section "SUPPORTED_LANGUAGES" in file order, the
// code (text before the first '=') and the display name (text after it) with
// every double quote removed; a line without '=' gives an empty code and the
// whole line as name.
void ReadSupportedLanguages(std::vector<std::string>* codes, std::vector<std::string>* names);

namespace shared {
// The path of language.ini beside the program.
std::string LanguageFilePath();
// The lookups take the language from the store again (a new run).
void ForgetChosenLanguage();
// The code the lookups use now.
std::string LanguageCode();
}
