#pragma once
// A combo box whose edit part is a CNumEdit.

#include "shell/CNumEdit.h"

#include <QComboBox>

class CComboEdit : public QComboBox {
public:
    explicit CComboEdit(QWidget* parent = nullptr);
    CNumEdit* NumEdit() const { return m_edit; }

private:
    CNumEdit* m_edit;
};
