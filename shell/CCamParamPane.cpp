#include "shell/CCamParamPane.h"

void CCamParamPane::FillRotationCombo(const std::string& clockwise, const std::string& counterClockwise)
{
    platform::ControlPanel& panel = Panel();
    panel.ResetContent(kRotationList);
    panel.AddString(kRotationList, clockwise);
    panel.AddString(kRotationList, counterClockwise);
    panel.SetCurSel(kRotationList, 0);
}
