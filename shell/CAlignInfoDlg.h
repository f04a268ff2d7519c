#pragma once
// The align help: three illustrated steps that tell how a reference text and
// the texts to align are chosen. One OK button closes it.

#include "platform/qt/ControlPanel.h"

class QWidget;

class CAlignInfoDlg {
public:
    explicit CAlignInfoDlg(QWidget* parent = nullptr);

    int DoModal();
    void DoDataExchange();
    platform::ControlDialog& Dialog() { return m_dialog; }

    static const std::vector<platform::ControlSpec>& Controls();

private:
    platform::ControlDialog m_dialog;
};
