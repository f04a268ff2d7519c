#pragma once
// The texts the system gives every program (the framework's questions and
// messages, the standard buttons, the common dialogs) in the system's
// language, as the operating system's own do. Qt's catalogue gives most of
// Qt's texts; the table here gives the Swedish of those it lacks and of the
// framework's own texts, which the program asks for by their English wording.
//
//   platform::formatSystemText("Save changes to %1?", {title})
//     -> L"Vill du spara ändringarna i Namnlös?" on a Swedish system

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// The locale the system speaks to the user in: LC_ALL, LC_MESSAGES or LANG,
// the first one set ("sv_SE.UTF-8"); "C" when none is.
std::string systemLocaleName();

// Whether a locale name ("sv", "sv_SE", "sv_FI.UTF-8") speaks Swedish.
bool isSwedishLocale(std::string_view locale);

// The language of the system texts from now on, by locale name ("sv_SE",
// "sv", "en_US.UTF-8"). Until the first call the texts are English.
void setSystemTextLanguage(std::string_view locale);
bool systemTextsAreSwedish();

// A framework text by its English wording, in the language of the system texts.
std::wstring systemText(std::string_view english);
// The same with "%1", "%2"... replaced by the arguments.
std::wstring formatSystemText(std::string_view english, std::initializer_list<std::wstring_view> arguments);

// The Swedish (UTF-8) of one of Qt's own texts, by Qt's context and source
// text; null when the table has none.
const char* swedishQtText(std::string_view context, std::string_view source);

} // namespace platform
