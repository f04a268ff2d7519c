#include "shell/CComboEdit.h"

CComboEdit::CComboEdit(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    m_edit = new CNumEdit(this);
    setLineEdit(m_edit);
}
