#include "platform/qt/EditableCombo.h"

#include <QComboBox>
#include <QLineEdit>

namespace platform {

void makeEditable(QComboBox& combo)
{
    combo.setEditable(true);
    combo.setInsertPolicy(QComboBox::NoInsert);
    combo.setCompleter(nullptr);
    // The box's own reactions to Enter and to the end of an edit (insert the
    // text, choose the item it names) are cut off; the key goes on to the
    // dialog.
    QLineEdit* edit = combo.lineEdit();
    QObject::disconnect(edit, &QLineEdit::returnPressed, &combo, nullptr);
    QObject::disconnect(edit, &QLineEdit::editingFinished, &combo, nullptr);
}

} // namespace platform
