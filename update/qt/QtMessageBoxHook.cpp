/*
 * Shows the platform's Windows-style message box requests as modal QMessageBox dialogs: the
 * request flags choose the icon, the buttons and the default, and the button clicked is mapped
 * back to its Windows answer code. File dialogs are not offered; fileDialog returns nothing.
 */
#include "update/qt/QtMessageBoxHook.h"

#include <QMessageBox>
#include <QPushButton>

#include <map>

namespace update {

namespace {

QString BoxText(const std::wstring& text)
{
    QString shown = QString::fromStdWString(text);
    // The pair is replaced before lone "\r", so "\r\n" becomes one line break and not two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QMessageBox::Icon IconOf(unsigned flags)
{
    switch (flags & platform::MB_ICONMASK) {
    case platform::MB_ICONERROR: return QMessageBox::Critical;
    case platform::MB_ICONQUESTION: return QMessageBox::Question;
    case platform::MB_ICONWARNING: return QMessageBox::Warning;
    case platform::MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton ButtonOf(int answer)
{
    switch (answer) {
    case platform::IDOK: return QMessageBox::Ok;
    case platform::IDCANCEL: return QMessageBox::Cancel;
    case platform::IDABORT: return QMessageBox::Abort;
    case platform::IDRETRY: return QMessageBox::Retry;
    case platform::IDIGNORE: return QMessageBox::Ignore;
    case platform::IDYES: return QMessageBox::Yes;
    case platform::IDNO: return QMessageBox::No;
    // An answer code with no Qt counterpart still gets a button, shown as OK, and answers its own
    // code through the map.
    default: return QMessageBox::Ok;
    }
}

} // namespace

int QtMessageBoxHook::messageBox(const platform::MessageBoxRequest& request)
{
    QMessageBox box(IconOf(request.flags), QString::fromStdWString(request.caption), BoxText(request.text));
    // clickedButton gives a widget, so each added button is mapped back to the answer code it
    // stands for.
    std::map<QAbstractButton*, int> answers;
    const std::vector<int> buttons = platform::buttonsOf(request.flags);
    const int defaultAnswer = platform::defaultAnswer(request.flags);
    for (const int answer : buttons) {
        QAbstractButton* button = box.addButton(ButtonOf(answer));
        answers[button] = answer;
        if (answer == defaultAnswer)
            box.setDefaultButton(static_cast<QPushButton*>(button));
    }
    box.exec();
    // No counts like Cancel here, so a Yes/No box closed without a button answers No.
    const auto chosen = answers.find(box.clickedButton());
    if (chosen != answers.end())
        return chosen->second;
    // Closed without a button: Cancel where the box has one, else its default.
    for (const int answer : buttons)
        if (answer == platform::IDCANCEL || answer == platform::IDNO)
            return answer;
    return defaultAnswer;
}

std::optional<std::string> QtMessageBoxHook::fileDialog(const platform::FileDialogRequest&)
{
    return std::nullopt;
}

} // namespace update
