#pragma once
// For window tests of the texts the system speaks: a system locale for the
// length of a scope, with the translations a program installs at start, and
// the English words a Swedish user must not meet there.

#include "platform/qt/QtText.h"
#include "platform/tests/LocaleVariables.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace systemlanguage {

// The system's locale for the length of a scope, with the translations a
// program installs at start; the machine's come back at its end.
class SystemLocale {
public:
    explicit SystemLocale(const char* name)
    {
        variables_.emplace(name);
        platform::installSystemTranslations();
    }
    ~SystemLocale()
    {
        variables_.reset();
        platform::installSystemTranslations();
    }

private:
    std::optional<platformtest::LocaleVariables> variables_;
};

// The words of the list that the text holds as whole words, accelerator marks left out.
inline QStringList englishWords(QString text)
{
    static const char* const words[] = {"Cancel", "Yes",  "No",      "Back",     "Next",
                                        "Finish", "Save", "Open",    "Look in",  "File name"};
    text.remove(QLatin1Char('&'));
    QStringList found;
    for (const char* word : words) {
        const QRegularExpression whole(QStringLiteral("\\b%1\\b").arg(QLatin1String(word)),
                                       QRegularExpression::CaseInsensitiveOption);
        if (whole.match(text).hasMatch())
            found << QLatin1String(word);
    }
    return found;
}

} // namespace systemlanguage
