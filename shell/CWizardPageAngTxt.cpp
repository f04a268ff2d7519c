/*
 * Extends the horizontal layout page with two angles and turns stored layout flags back into mode,
 * aspect lock and by-width choice.
 */
#include "shell/CWizardPageAngTxt.h"

CWizardPageAngTxt::CWizardPageAngTxt()
    : CWizPageHorizTxt(wizard::AngleIds())
{
}

void CWizardPageAngTxt::SetValues(double x, double y, double w, double h, double a, double x2, double y2,
                                  double boxW, double boxH, double a2, int flags)
{
    // The base takes flags first and no angles; the two angles are kept here in m_EditA and
    // m_EditA2.
    CWizPageHorizTxt::SetValues(flags, x, y, w, h, x2, y2, boxW, boxH);
    m_EditA = a;
    m_EditA2 = a2;
}

void CWizardPageAngTxt::DecodeMode(int flags, int& mode, int& aspectLocked, int& aspectByWidth)
{
    // Flag 1 is mode 1 unlocked, 4 is mode 1 locked by width, 8 is mode 1 locked not by width, 2
    // is mode 2.
    switch (flags) {
    case 1: mode = 1, aspectLocked = 0, aspectByWidth = 0; break;
    case 4: mode = 1, aspectLocked = 1, aspectByWidth = 1; break;
    case 8: mode = 1, aspectLocked = 1, aspectByWidth = 0; break;
    case 2: mode = 2, aspectLocked = 0, aspectByWidth = 0; break;
    default: break;
    }
}
