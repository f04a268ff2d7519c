#pragma once
// The message-box and file-dialog hook of the program: Qt's message box and
// file dialog. Installed by the program at start; tests keep the scripted hook.

#include "platform/MessageHook.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

class QtMessageHook : public MessageHook {
public:
    // caption: the text used when a box names none (the program's title).
    explicit QtMessageHook(QString caption = QString());
    void setDefaultCaption(const QString& caption) { caption_ = caption; }
    void setParentWindow(QWidget* parent) { parent_ = parent; }

    int messageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;

private:
    QString caption_;
    QWidget* parent_ = nullptr;
};

// The text of a message box: line breaks written for Windows (CR LF, CR)
// become line feeds; every other character stays as given.
QString messageBoxText(const std::wstring& text);

// The lines a message box shows its text in, at most width wide: a line wraps
// only at its spaces, as the system's message boxes wrap (a hyphen is no place
// to break: "-->" stays whole); a word wider than the line breaks where it
// reaches the edge. The space at a wrap is not shown.
QStringList messageBoxLines(const QString& text, const QFontMetricsF& metrics, qreal width);

// "Text (*.a)|*.a|All (*.*)|*.*||" -> "Text (*.a);;All (*.*)" in Qt's form,
// every description carrying its own patterns so Qt can filter by them.
QString qtFileFilter(const std::wstring& filter);

} // namespace platform
