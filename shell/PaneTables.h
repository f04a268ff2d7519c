#pragma once
// The control tables of the panes and dialogs of the main window: the
// new-text pane (318), the properties pane (324), the CAM-parameter pane
// (325), the unit choice (370) and the About box (100).

#include "platform/qt/ControlPanel.h"

#include <vector>

namespace panes {

inline constexpr int IDD_NEWTEXT_PANE = 318;
inline constexpr int IDD_PROPERTIES_PANE = 324;
inline constexpr int IDD_CAMPARAM_PANE = 325;
inline constexpr int IDD_MMINCH_DLG = 370;
inline constexpr int IDD_ABOUTBOX = 100;
// The About box's picture of the program's icon.
inline constexpr int IDC_ABOUT_ICON = 128;

const std::vector<platform::ControlSpec>& NewTextPane();
const std::vector<platform::ControlSpec>& PropertiesPane();
const std::vector<platform::ControlSpec>& CamParamPane();
const std::vector<platform::ControlSpec>& UnitDialog();
const std::vector<platform::ControlSpec>& AboutBox();

} // namespace panes
