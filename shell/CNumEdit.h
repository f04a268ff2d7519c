#pragma once
// An edit box that takes only number characters: digits, backspace, "." and
// "-"; a typed "," becomes "."; every other character is dropped (control
// characters and the clipboard shortcuts too). Single characters only: a
// second "." or a "-" in the middle is left to the reader of the value.

#include <QLineEdit>

class CNumEdit : public QLineEdit {
public:
    explicit CNumEdit(QWidget* parent = nullptr);

    // What one typed character becomes: itself, "." for ",", or 0 when dropped.
    static char Filter(char c);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
