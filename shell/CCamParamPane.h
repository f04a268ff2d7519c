#pragma once
// The CAM-parameter pane (dialog 325): the seven milling-parameter fields,
// the spindle-rotation list and the Apply and Cancel buttons.

#include "shell/PanelControls.h"

#include <string>

class CCamParamPane : public PanelControls {
public:
    static constexpr int kRotationList = 1114;

    explicit CCamParamPane(platform::ControlPanel& panel) : PanelControls(panel) {}

    // Empties the rotation list, adds the clockwise and the counter-clockwise
    // text in this order (never sorted) and selects entry 0.
    void FillRotationCombo(const std::string& clockwise, const std::string& counterClockwise);
};
