#include "platform/qt/QtMessageHook.h"

#include "platform/qt/InputHold.h"
#include "platform/qt/ModalActivation.h"
#include "platform/qt/QtText.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

QtMessageHook::QtMessageHook(QString caption)
    : caption_(std::move(caption))
{
}

namespace {

QMessageBox::StandardButton standardButton(int answer)
{
    switch (answer) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    case IDTRYAGAIN: return QMessageBox::Retry;
    case IDCONTINUE: return QMessageBox::Ignore;
    default: return QMessageBox::Ok;
    }
}

QMessageBox::Icon iconOf(unsigned flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

int QtMessageHook::messageBox(const MessageBoxRequest& request)
{
    keepInputOnItsWay();
    QWidget* parent = parent_ ? parent_ : dialogOwner();
    QMessageBox box(parent);
    box.setWindowTitle(request.caption.empty() ? caption_ : fromWide(request.caption));
    box.setText(messageBoxText(request.text));
    box.setIcon(iconOf(request.flags));
    const std::vector<int> answers = buttonsOf(request.flags);
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (int answer : answers)
        buttons.emplace_back(box.addButton(standardButton(answer)), answer);
    const int def = defaultAnswer(request.flags);
    for (auto& [button, answer] : buttons) {
        if (answer == def)
            box.setDefaultButton(static_cast<QPushButton*>(button));
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (auto& [button, answer] : buttons) {
        if (button == clicked)
            return answer;
    }
    // Closed with Escape or the window's close button.
    for (int answer : answers) {
        if (answer == IDCANCEL || answer == IDNO)
            return answer == IDNO && answers.size() == 2 ? IDNO : IDCANCEL;
    }
    return answers.empty() ? IDOK : answers.front();
}

QString messageBoxText(const std::wstring& wide)
{
    QString text = fromWide(wide);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A word joiner after every hyphen that a letter or sign follows.
    constexpr QChar kWordJoiner(0x2060);
    for (qsizetype i = text.size() - 2; i >= 0; --i) {
        if (text[i] == QLatin1Char('-') && !text[i + 1].isSpace())
            text.insert(i + 1, kWordJoiner);
    }
    return text;
}

QString qtFileFilter(const std::wstring& filter)
{
    QStringList parts = fromWide(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i];
        const QString patterns = parts[i + 1];
        if (description.isEmpty() && patterns.isEmpty())
            break;
        QString qtPatterns = patterns;
        qtPatterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (description.contains(QLatin1Char('(')))
            out << description.left(description.indexOf(QLatin1Char('('))).trimmed() + QStringLiteral(" (")
                       + qtPatterns + QLatin1Char(')');
        else
            out << description + QStringLiteral(" (") + qtPatterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

std::optional<std::string> QtMessageHook::fileDialog(const FileDialogRequest& request)
{
    keepInputOnItsWay();
    QWidget* parent = parent_ ? parent_ : dialogOwner();
    QFileDialog dialog(parent, fromWide(request.title));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save || !request.fileMustExist ? QFileDialog::AnyFile
                                                              : QFileDialog::ExistingFile);
    if (!request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QString filter = qtFileFilter(request.filter);
    if (!filter.isEmpty())
        dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(fromWide(request.defaultExtension));
    if (!request.initialFolder.empty())
        dialog.setDirectory(QString::fromStdString(request.initialFolder));
    if (!request.initialName.empty()) {
        QString name = QString::fromStdString(request.initialName);
        // A proposed name may carry Windows separators.
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        dialog.selectFile(name);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

} // namespace platform
