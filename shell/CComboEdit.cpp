/*
 * Installs a CNumEdit as the combo box's edit part, then makes the combo editable.
 */
#include "shell/CComboEdit.h"

#include "platform/qt/EditableCombo.h"

CComboEdit::CComboEdit(QWidget* parent)
    : QComboBox(parent)
{
    m_edit = new CNumEdit(this);
    setLineEdit(m_edit);
    platform::makeEditable(*this);
}
