#pragma once
// The CAM-parameter dialog: edits the default milling parameters that a new
// text receives (tool number and diameter, rapid height, cutting depth,
// feeds, spindle speed and rotation) and stores them for the next time.

#include "model/CFrasParams.h"
#include "platform/qt/ControlPanel.h"

class QWidget;

class CCamParamDlg2 {
public:
    explicit CCamParamDlg2(QWidget* parent = nullptr);

    // IDOK (1) or IDCANCEL (2).
    int DoModal();
    // Fills the fields from the members once when values are pending, then sets the texts.
    void DoDataExchange();
    // Checks every field, takes the values into the members, stores them and
    // closes; a refused field keeps it open.
    void OnBnClickedOk();
    platform::ControlDialog& Dialog() { return m_dialog; }

    static const std::vector<platform::ControlSpec>& Controls();

    int32_t m_toolNr = 0;
    double m_toolDia = 0.0;
    double m_fastHeightZ = 0.0;
    double m_depthZ = 0.0;
    double m_feedXY = 0.0;
    double m_feedZ = 0.0;
    double m_speed = 0.0;
    bool m_valuesPending = false;

private:
    void FillFields();

    platform::ControlDialog m_dialog;
};

// Shows the dialog modally with the parameters; 1 when it was closed with
// OK: the parameters then hold the confirmed values (also when the store
// could not keep them), else 0 and they are as they were.
int RunCamParamDialog(CFrasParams& params);
