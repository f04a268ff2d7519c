#pragma once
// Text conversions at the edge between the program (Windows-1252 bytes, wide
// strings, UTF-8 paths) and Qt.

#include <QString>

#include <string>
#include <string_view>

namespace platform {

QString fromWide(std::wstring_view text);
std::wstring toWide(const QString& text);
// Windows-1252 bytes <-> QString.
QString fromAnsi(std::string_view bytes);
std::string toAnsi(const QString& text);

} // namespace platform

namespace platform {
// Windows-1252 bytes <-> wide text (the narrow control texts).
std::string wideToCp1252Text(const std::wstring& text);
std::wstring toWideFromAnsi(const std::string& text);
} // namespace platform

class QLocale;

namespace platform {
// Qt's own texts (the standard buttons, the wizard's Back, Next, Finish and Cancel, the file and
// print dialogs) and the framework's texts in the language of the locale, as the operating
// system gives them to every program; Swedish also where Qt's catalogue lacks a text. Replaces
// the texts installed by an earlier call; false (English texts) when there is no translation
// for the locale.
bool installSystemTranslations(const QLocale& locale);
// The same for the system's locale (LC_ALL, LC_MESSAGES or LANG): what a program calls at start.
bool installSystemTranslations();
} // namespace platform
