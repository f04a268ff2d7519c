/*
 * Shows the program's message boxes and file dialogs with Qt. messageBox builds a QMessageBox from
 * the request's flags (icon, buttons, default button) and swaps the box's label for a MessageText,
 * which lays out lines with messageBoxLines. It runs the box modally and turns the clicked button
 * back into the request's answer code. fileDialog turns a request into a QFileDialog, converting
 * its filter with qtFileFilter. Both first call keepInputOnItsWay and hang the window on the
 * hook's parent, or on dialogOwner when none was set.
 */
#include "platform/qt/QtMessageHook.h"

#include "platform/qt/InputHold.h"
#include "platform/qt/ModalActivation.h"
#include "platform/qt/QtText.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace platform {

QtMessageHook::QtMessageHook(QString caption)
    : caption_(std::move(caption))
{
}

namespace {

// Maps an answer code to the Qt button that stands for it. IDTRYAGAIN shares Retry and IDCONTINUE
// shares Ignore, and any other code shows as Ok.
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

// The text of a box in place of the box's own label, which would also wrap
// its lines after hyphens. The label stays, hidden, with the same text, which
// the box tells the accessibility tools.
class MessageText : public QWidget {
public:
    // Copies the label's text, font, palette and margins once, so it must be built after the box's
    // text is set. Later changes to the label do not reach it. The height-for-width policy lets
    // the layout ask heightForWidth for the wrapped height.
    MessageText(const QLabel& label, QWidget* parent)
        : QWidget(parent), text_(label.text())
    {
        setObjectName(QStringLiteral("tarnvik_msgbox_text"));
        setFont(label.font());
        setPalette(label.palette());
        setContentsMargins(label.contentsMargins());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The lines as the box shows them at its present width.
    QStringList lines() const { return linesFor(contentsRect().width()); }

    // The width is the widest paragraph at one line each, capped by widestLine. The height is
    // whatever that width wraps to.
    QSize sizeHint() const override
    {
        // As wide as the text, at most as wide as the system's boxes let a line be.
        const QFontMetricsF metrics(font());
        qreal widest = 0;
        for (const QString& line : text_.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        const QMargins m = contentsMargins();
        const int width = static_cast<int>(std::ceil(std::min(widest, widestLine()))) + m.left() + m.right();
        return {width, heightForWidth(width)};
    }
    // Never smaller than the hint, so the layout cannot squeeze the text into a narrower column
    // that wraps differently.
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    // Counts lines at the width inside the margins and multiplies by the line spacing. For
    // example, 3 lines at a spacing of 15.5 give ceil(46.5) = 47, plus the top and bottom margins.
    int heightForWidth(int width) const override
    {
        const QMargins m = contentsMargins();
        const QFontMetricsF metrics(font());
        const auto count = linesFor(width - m.left() - m.right()).size();
        return static_cast<int>(std::ceil(metrics.lineSpacing() * static_cast<qreal>(count))) + m.top() + m.bottom();
    }

protected:
    // Lines are recomputed at the current width, as heightForWidth does, so the painted lines fill
    // exactly the height the layout gave. The first baseline sits one ascent below the top.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetricsF metrics(font());
        const QRect area = contentsRect();
        qreal y = area.top() + metrics.ascent();
        for (const QString& line : lines()) {
            painter.drawText(QPointF(area.left(), y), line);
            y += metrics.lineSpacing();
        }
    }

private:
    // A width of zero or less (before the first layout) is raised to 1, so wrapping still gets a
    // positive width.
    QStringList linesFor(int width) const { return messageBoxLines(text_, QFontMetricsF(font()), std::max(width, 1)); }
    // Examples: a 1920-pixel-wide screen gives half 960, capped to 500; a 600-pixel screen gives
    // 300; a 150-pixel screen gives 75, raised to 100. With no screen the bound is 500.
    qreal widestLine() const
    {
        // The bound of the box's own label: 500 pixels, or half the screen.
        const QScreen* screen = this->screen();
        const int half = screen ? screen->availableGeometry().width() / 2 : 500;
        return std::min(500, std::max(half, 100));
    }

    QString text_;
};

// Ctrl+C copies the text of the box as given, as the system's boxes copy it.
class CopyingMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // Returning after the copy keeps the base class from handling the key as well. text() is the
    // text after line-break normalisation.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(text());
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

// Puts the text of the box in place of its label.
void showTextUnwrappedAtHyphens(QMessageBox& box)
{
    // Looks the label up by Qt's own object name. Without that label or a grid layout the box
    // keeps its own label unchanged.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int at = label && grid ? grid->indexOf(label) : -1;
    if (at < 0)
        return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    auto* text = new MessageText(*label, &box);
    label->hide();
    grid->addWidget(text, row, column, rows, columns);
}

// Only the icon bits of the flags count. Any other icon value shows no icon.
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

// Runs the box modally and returns the answer code of the clicked button. Closing without a button
// yields a cancel-like answer.
int QtMessageHook::messageBox(const MessageBoxRequest& request)
{
    keepInputOnItsWay();
    QWidget* parent = parent_ ? parent_ : dialogOwner();
    CopyingMessageBox box(parent);
    // An empty caption in the request falls back to the hook's default caption.
    box.setWindowTitle(request.caption.empty() ? caption_ : fromWide(request.caption));
    box.setText(messageBoxText(request.text));
    box.setIcon(iconOf(request.flags));
    const std::vector<int> answers = buttonsOf(request.flags);
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (int answer : answers)
        buttons.emplace_back(box.addButton(standardButton(answer)), answer);
    const int def = defaultAnswer(request.flags);
    // Every button whose answer equals the default answer is made the default.
    for (auto& [button, answer] : buttons) {
        if (answer == def)
            box.setDefaultButton(static_cast<QPushButton*>(button));
    }
    // Must come after setText, since MessageText copies the label's text when it is built.
    showTextUnwrappedAtHyphens(box);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (auto& [button, answer] : buttons) {
        if (button == clicked)
            return answer;
    }
    // Closed with Escape or the window's close button.
    for (int answer : answers) {
        // The first Cancel or No among the answers decides. Yes/No returns IDNO, while
        // Yes/No/Cancel meets No first but has three answers, so it returns IDCANCEL.
        // Abort/Retry/Ignore has neither, so the first answer, IDABORT, is returned, and no
        // buttons at all gives IDOK.
        if (answer == IDCANCEL || answer == IDNO)
            return answer == IDNO && answers.size() == 2 ? IDNO : IDCANCEL;
    }
    return answers.empty() ? IDOK : answers.front();
}

QString messageBoxText(const std::wstring& wide)
{
    QString text = fromWide(wide);
    // CR LF is replaced before a lone CR. In the other order, each CR LF would become two line
    // feeds and leave a blank line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QStringList messageBoxLines(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    QStringList lines;
    const auto fits = [&](QStringView part) { return metrics.horizontalAdvance(part.toString()) <= width; };
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QStringView rest(paragraph);
        // Each pass cuts one line off the front until the remainder fits. Every paragraph, an
        // empty one included, adds at least one line.
        while (!fits(rest)) {
            // The longest head that fits and ends before a space (a space that
            // begins the line is part of its first word).
            qsizetype cut = -1;
            // Spaces are searched from index 1, so a leading space is never a cut. The last space
            // whose head fits wins, and the search stops at the first head that no longer fits.
            for (qsizetype i = rest.indexOf(QLatin1Char(' '), 1); i > 0 && fits(rest.left(i));
                 i = rest.indexOf(QLatin1Char(' '), i + 1))
                cut = i;
            if (cut > 0) {
                lines << rest.left(cut).toString();
                rest = rest.mid(cut + 1);
                continue;
            }
            // No space to wrap at: the word breaks where it reaches the edge,
            // never inside a pair of surrogates.
            qsizetype end = 1;
            // Starting at 1 takes at least one unit per line, so the loop advances even when a
            // single character is wider than the line.
            while (end < rest.size() && fits(rest.left(end + 1)))
                ++end;
            // end > 1 keeps at least one unit in the line.
            if (end < rest.size() && rest[end].isLowSurrogate() && end > 1)
                --end;
            lines << rest.left(end).toString();
            rest = rest.mid(end);
        }
        // What is left of the paragraph always fits here, or is empty.
        lines << rest.toString();
    }
    return lines;
}

QString qtFileFilter(const std::wstring& filter)
{
    QStringList parts = fromWide(filter).split(QLatin1Char('|'));
    QStringList out;
    // Reads description and pattern in pairs; a lone trailing part is ignored, and an empty pair
    // ends the list. For example, "Images|*.png;*.bmp||" becomes "Images (*.png *.bmp)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i];
        const QString patterns = parts[i + 1];
        if (description.isEmpty() && patterns.isEmpty())
            break;
        QString qtPatterns = patterns;
        qtPatterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already names patterns in parentheses has them replaced by the real
        // patterns, so the shown list and the filter agree.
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
    // Any file name is accepted when saving or when the request does not require an existing file.
    dialog.setFileMode(request.save || !request.fileMustExist ? QFileDialog::AnyFile
                                                              : QFileDialog::ExistingFile);
    if (!request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QString filter = qtFileFilter(request.filter);
    // The joined filter is split back into entries here. An empty filter leaves the dialog's own
    // filters in place.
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
    // Only the first selected file is returned, as UTF-8.
    return dialog.selectedFiles().front().toStdString();
}

} // namespace platform
