#pragma once
// The updater's texts are written in Swedish; for any locale but Swedish they are
// exchanged for English ones by exact whole-text lookup. Texts are Windows-1252.

#include <string>

namespace update {

inline constexpr int kLocaleSwedish = 1053;
inline constexpr int kLocaleEnglish = 1033;

// The locale number of the process, taken from LC_ALL, LC_MESSAGES or LANG (the
// first one set): a locale beginning "sv" is 1053, any other 1033.
int LocaleFromEnvironment();

// The locale the texts follow; taken once at program start, settable by tests.
int ThreadLocale();
void SetThreadLocale(int locale);

// The message table: unchanged for Swedish, else the English text of an exactly
// matching entry; a text without an entry stays as it is.
std::string LocalizeText(const std::string& text);

// The same switch with the progress window's own table.
std::string TranslateFormText(const std::string& text);

// A UTF-8 literal of the source as Windows-1252 bytes (for the Swedish texts).
std::string Ansi(const char* utf8);

} // namespace update
