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
