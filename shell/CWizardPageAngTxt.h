#pragma once
// The layout page of a text at an angle: the horizontal page with an angle
// for normal text and one for box text (clockwise degrees); the aspect lock
// only sets the layout flags here.

#include "shell/CWizPageHorizTxt.h"

class CWizardPageAngTxt : public CWizPageHorizTxt {
public:
    CWizardPageAngTxt();

    void SetValues(double x, double y, double w, double h, double a, double x2, double y2, double boxW, double boxH,
                   double a2, int flags);
    // Layout flags back into the stored mode, aspect lock and by-width choice;
    // an unknown flag value leaves the three as they are.
    static void DecodeMode(int flags, int& mode, int& aspectLocked, int& aspectByWidth);
};
