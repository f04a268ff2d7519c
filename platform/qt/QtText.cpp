#include "platform/qt/QtText.h"

#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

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

namespace platform {

bool installSystemTranslations(const QLocale& locale)
{
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, "qt", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace platform
