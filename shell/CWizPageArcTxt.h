#pragma once
// The layout page of a text along an arc: centre, radius, letter height,
// start and end angle (or the box angle of box text), and the direction.

#include "model/CFrasParams.h"
#include "shell/CWizardPage.h"

class CWizPageArcTxt : public CWizardPage {
public:
    CWizPageArcTxt();

    void SetValues(int flags, double x, double y, double r, double h, double a1, double a2, double boxAngle);

    intptr_t OnPageActivated(uintptr_t wParam, intptr_t lParam) override;
    void DoDataExchange() override;
    void OnNotify(int id, int code) override;
    void OnKillFocus(int id) override;

    void OnRadioCW();
    void OnRadioCCW();
    void OnRadioModeNormal();
    void OnRadioModeBox();
    void OnButtonMillParam();

    double m_EditX = 0, m_EditY = 0, m_EditR = 0, m_EditH = 0, m_EditA1 = 0, m_EditA2 = 0;
    bool m_bValuesSet = false;
    bool m_bClockwise = true;
    int m_MillParamChanged = 0;
    // As the horizontal page's: the dialog's start values, then the confirmed ones.
    CFrasParams m_MillParams;
    double m_EditBoxW = 0;
    int m_Flags = 0;
    int m_RadioMode = 1;
    double m_MinH = 0.001, m_MinR = 0.001;

private:
    // The pictures show the text where the start and the end or box angle put it.
    void ShowAngles();
    void CheckField(int edit, int label, double min, double max, double& member);
};
