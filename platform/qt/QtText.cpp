#include "platform/qt/QtText.h"

#include "platform/TextCodec.h"

namespace platform {

QString fromWide(std::wstring_view text)
{
    return QString::fromStdWString(std::wstring(text));
}

std::wstring toWide(const QString& text) { return text.toStdWString(); }

QString fromAnsi(std::string_view bytes) { return fromWide(cp1252ToWide(bytes)); }

std::string toAnsi(const QString& text) { return wideToCp1252(toWide(text)); }

} // namespace platform

namespace platform {
std::string wideToCp1252Text(const std::wstring& text) { return wideToCp1252(text); }
std::wstring toWideFromAnsi(const std::string& text) { return cp1252ToWide(text); }
} // namespace platform
