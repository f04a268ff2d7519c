#include "shell/CCamParamPane.h"

void CCamParamPane::FillRotationCombo(const std::string& clockwise, const std::string& counterClockwise)
{
    platform::ControlPanel& panel = Panel();
    // New texts (a language change) keep the direction the pane shows.
    const int shown = panel.GetCurSel(kRotationList);
    panel.ResetContent(kRotationList);
    panel.AddString(kRotationList, clockwise);
    panel.AddString(kRotationList, counterClockwise);
    panel.SetCurSel(kRotationList, shown == 1 ? 1 : 0);
}
