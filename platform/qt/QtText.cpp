/*
 * Converts text between QString, wide strings and Windows-1252 bytes, always by way of wide text.
 * Installs Qt's translation catalogue for a locale, with a Swedish fill-in translator on top for
 * texts the catalogue lacks.
 */
#include "platform/qt/QtText.h"

#include "platform/SystemTexts.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace platform {

QString fromWide(std::wstring_view text)
{
    // Copies the view into a string, because QString::fromStdWString takes a std::wstring.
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

namespace {

// The Swedish of Qt's texts that Qt's own catalogue lacks.
class SwedishSystemTexts : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        const char* swedish = context && source ? swedishQtText(context, source) : nullptr;
        // A null QString means no text here, so Qt goes on asking the other translators or keeps
        // the source text.
        return swedish ? QString::fromUtf8(swedish) : QString();
    }
    // Reports itself as not empty even though no catalogue was loaded.
    bool isEmpty() const override { return false; }
};

} // namespace

bool installSystemTranslations(const QLocale& locale)
{
    // Static, so a later call can remove and delete the translators an earlier call installed
    // instead of stacking new ones on top.
    static std::unique_ptr<QTranslator> qtCatalogue;
    static std::unique_ptr<QTranslator> fillIn;
    for (auto* installed : {&qtCatalogue, &fillIn}) {
        if (*installed)
            QCoreApplication::removeTranslator(installed->get());
        installed->reset();
    }
    setSystemTextLanguage(locale.name().toStdString());
    auto catalogue = std::make_unique<QTranslator>();
    // The catalogue is kept only when it loaded. Otherwise it is destroyed at the end of the call.
    if (catalogue->load(locale, "qt", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(catalogue.get());
        qtCatalogue = std::move(catalogue);
    }
    // Installed last, so asked first: its wording wins over the catalogue's.
    if (systemTextsAreSwedish()) {
        fillIn = std::make_unique<SwedishSystemTexts>();
        QCoreApplication::installTranslator(fillIn.get());
    }
    // True when at least one translator is installed.
    return qtCatalogue || fillIn;
}

bool installSystemTranslations()
{
    return installSystemTranslations(QLocale(QString::fromStdString(systemLocaleName())));
}

} // namespace platform
