/*
 * A line edit that filters keys one at a time: caret and delete keys pass untouched, a single
 * ASCII character is mapped through Filter and inserted, and anything else is refused.
 */
#include "shell/CNumEdit.h"

#include <QKeyEvent>

CNumEdit::CNumEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

char CNumEdit::Filter(char c)
{
    if (c == ',')
        return '.';
    if ((c >= '0' && c <= '9') || c == 8 || c == '.' || c == '-')
        return c;
    return 0;
}

void CNumEdit::keyPressEvent(QKeyEvent* event)
{
    // Moving the caret and deleting are keys, not characters: they stay.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Backspace:
        QLineEdit::keyPressEvent(event);
        return;
    default: break;
    }
    const QString text = event->text();
    // Non-ASCII or multi-character text is ignored, so the event goes on to the parent.
    if (text.size() != 1 || text[0].unicode() > 0x7F) {
        event->ignore();
        return;
    }
    const char c = Filter(static_cast<char>(text[0].unicode()));
    if (c == 0) {
        event->accept(); // dropped
        return;
    }
    // An auto-repeated key inserts its character count times, at least once.
    for (int i = 0; i < std::max(1, event->count()); ++i)
        insert(QString(QChar(c)));
}
