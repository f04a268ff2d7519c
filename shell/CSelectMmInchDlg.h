#pragma once
// The unit question of the very first start: millimetres or inches.

#include "platform/qt/ControlPanel.h"

class QWidget;

class CSelectMmInchDlg {
public:
    explicit CSelectMmInchDlg(QWidget* parent = nullptr);

    // IDOK (1) or IDCANCEL (2, Escape).
    int DoModal();
    platform::ControlDialog& Dialog() { return m_dialog; }

    void DoDataExchange();
    void OnRadioMm();
    void OnRadioInch();

    // 0 nothing chosen, 1 millimetres, 2 inches.
    int m_choice = 0;

private:
    platform::ControlDialog m_dialog;
};
