#pragma once
// The message-box and file-dialog hook of the program: Qt's message box and
// file dialog. Installed by the program at start; tests keep the scripted hook.

#include "platform/MessageHook.h"

#include <QString>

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

// The text as a message box shows it: line breaks written for Windows (CR LF,
// CR) become line feeds, and a line wraps only at its spaces, as the system's
// message boxes wrap (a hyphen is no place to break: "-->" stays whole).
QString messageBoxText(const std::wstring& text);

// "Text (*.a)|*.a|All (*.*)|*.*||" -> "Text (*.a);;All (*.*)" in Qt's form,
// every description carrying its own patterns so Qt can filter by them.
QString qtFileFilter(const std::wstring& filter);

} // namespace platform
