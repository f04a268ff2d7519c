/*
 * Builds the fixed control layouts of five panes and dialogs as tables of ControlSpec rows. Each
 * row gives an id, a control kind, a text, a rectangle (x, y, width, height) and a second string,
 * and some radio rows add a trailing true. Each function keeps its table in a function-local
 * static, which is built once on the first call and returned by reference, so the reference stays
 * valid for the rest of the run. Ids repeat from table to table (1010 is a button, a drop list and
 * an edit in three of them), so an id only names a control within its own table.
 */
#include "shell/PaneTables.h"

namespace panes {

using platform::ControlKind;
using K = ControlKind;

const std::vector<platform::ControlSpec>& NewTextPane()
{
    // Four textless buttons, each 48 by 42, stacked in one column: y steps by 48, which is the 42
    // height plus a 6-unit gap.
    static const std::vector<platform::ControlSpec> table = {
        {1007, K::Button, "", 12, 12, 48, 42, ""},
        {1008, K::Button, "", 12, 60, 48, 42, ""},
        {1010, K::Button, "", 12, 108, 48, 42, ""},
        {1011, K::Button, "", 12, 156, 48, 42, ""},
    };
    return table;
}

// Each label is lowered so that it centres on its field. An edit at y 60, 14 high, takes its
// 8-high label at 60 + (14 - 8) / 2 = 63. Some controls share one rectangle: the Font and Material
// labels, the drop lists 1010 and 1093, the edits 1014 and 1005, and the edits 1015 and 1004. Each
// spin sits flush against its edit's right edge (6 + 30 = 36).
const std::vector<platform::ControlSpec>& PropertiesPane()
{
    // Fields on the left, each label to its right; group boxes around the
    // letter spacing and around the size mode (whose check box and label
    // stand at its top).
    static const std::vector<platform::ControlSpec> table = {
        {1022, K::Static, "Text", 7, 0, 144, 8, "IDC_PROPPANE_STAT_TEXT"},
        {1021, K::Edit, "", 7, 9, 144, 14, ""},
        {1023, K::Static, "Font", 7, 26, 144, 8, "IDC_PROPPANE_STAT_FONT"},
        {1094, K::Static, "Material", 7, 26, 144, 8, "IDC_PROPPANE_STAT_MATERIAL_TYPE"},
        {1010, K::DropList, "", 6, 36, 144, 30, ""},
        {1093, K::DropList, "", 6, 36, 144, 30, ""},
        {1011, K::Edit, "", 6, 60, 46, 14, ""},
        {1024, K::Static, "X", 55, 63, 95, 8, "IDC_PROPPANE_STAT_XSTART"},
        {1012, K::Edit, "", 6, 78, 46, 14, ""},
        {1025, K::Static, "Y", 54, 82, 96, 8, "IDC_PROPPANE_STAT_YSTART"},
        {1014, K::Edit, "", 6, 96, 46, 14, ""},
        {1026, K::Static, "Width", 54, 100, 96, 8, "IDC_PROPPANE_STAT_WIDTH"},
        {1005, K::Edit, "", 6, 96, 46, 14, ""},
        {1108, K::Static, "Char height", 54, 101, 96, 8, "IDC_PROPPANE_STAT_CHARHEIGHT"},
        {1015, K::Edit, "", 6, 114, 46, 14, ""},
        {1027, K::Static, "Height", 54, 119, 96, 8, "IDC_PROPPANE_STAT_HEIGHT"},
        {1004, K::Edit, "", 6, 114, 46, 14, ""},
        {1064, K::Static, "Start angle", 54, 119, 96, 8, "IDC_PROPPANE_STAT_A1"},
        {1016, K::Edit, "", 6, 132, 46, 14, ""},
        {1028, K::Static, "Angle", 55, 135, 95, 8, "IDC_PROPPANE_STAT_A2"},
        {1017, K::Edit, "", 6, 150, 46, 14, ""},
        {1029, K::Static, "Radius", 55, 153, 95, 8, "IDC_PROPPANE_STAT_RADIUS"},
        {1091, K::Button, "", 97, 166, 24, 20, ""},
        {1090, K::Button, "", 126, 166, 24, 20, ""},
        {-1, K::Group, "", 3, 186, 146, 36, ""},
        {1018, K::Edit, "", 6, 192, 30, 14, ""},
        {1065, K::Spin, "", 36, 192, 10, 14, ""},
        {1030, K::Static, "Letter spacing", 54, 195, 94, 8, "IDC_PROPPANE_STAT_CHARSPACE"},
        {1191, K::Check, "Beakta verktygsdiameter", 6, 208, 108, 10, ""},
        {1135, K::Check, "Font spacing", 8, 224, 138, 10, "IDC_PROPPANE_CHECK_FONTSPACE"},
        {1139, K::Group, "", 20, 236, 132, 36, ""},
        {1136, K::Check, "", 8, 237, 10, 10, ""},
        {1177, K::Static, "Keep aspect ratio", 28, 236, 120, 8, "IDC_PROPPANE_STATTXT_RATIO"},
        {1137, K::Radio, "To width", 32, 246, 114, 10, "IDC_PROPPANE_RADIO_TOWIDTH", true},
        {1138, K::Radio, "To height", 32, 258, 114, 10, "IDC_PROPPANE_RADIO_TOHEIGHT"},
        {1006, K::Edit, "", 8, 274, 30, 14, ""},
        {1140, K::Spin, "", 38, 274, 10, 14, ""},
        {1141, K::Static, "Box width", 56, 278, 94, 8, "IDC_PROPPANE_STAT_BOXWIDTH"},
        {1019, K::Check, "Mirror X", 9, 290, 144, 10, "IDC_PROPPANE_CHECK_MIRRX"},
        {1020, K::Check, "Mirror Y", 9, 302, 144, 10, "IDC_PROPPANE_CHECK_MIRRY"},
    };
    // The first group box spans y 186 to 222. The second, 1139, spans 236 to 272, so the lower
    // radio (258 + 10 = 268) stays inside it. Of the two radios, only the first carries the
    // trailing true.
    return table;
}

// The rows step by 18 (8, 26, 44, and so on), each label 2 below its 12-high edit. The image
// buttons 1091 and 1090 reuse the ids of the pair in the properties pane.
const std::vector<platform::ControlSpec>& CamParamPane()
{
    static const std::vector<platform::ControlSpec> table = {
        // The fields in one column, each label to its right; the image buttons at the bottom right.
        {1089, K::Edit, "", 6, 8, 60, 12, ""},
        {1039, K::Static, "Tool number", 70, 10, 82, 9, "IDC_CAMPANE_STAT_TOOLNR"},
        {1005, K::Edit, "", 6, 26, 60, 12, ""},
        {1038, K::Static, "Cutting depth", 70, 28, 82, 9, "IDC_CAMPANE_STAT_CUTDEPTH"},
        {1006, K::Edit, "", 6, 44, 60, 12, ""},
        {1037, K::Static, "Rapid height", 70, 46, 82, 9, "IDC_CAMPANE_STAT_FASTHEIGHT"},
        {1007, K::Edit, "", 6, 62, 60, 12, ""},
        {1036, K::Static, "Feed XY", 70, 64, 82, 9, "IDC_CAMPANE_STAT_FEEDXY"},
        {1008, K::Edit, "", 6, 80, 60, 12, ""},
        {1035, K::Static, "Feed Z", 70, 82, 82, 9, "IDC_CAMPANE_STAT_FEEDZ"},
        {1009, K::Edit, "", 6, 98, 60, 12, ""},
        {1034, K::Static, "Spindle speed", 70, 100, 82, 9, "IDC_CAMPANE_STAT_SPEED"},
        {1010, K::Edit, "", 6, 116, 60, 12, ""},
        {1033, K::Static, "Tool diameter", 70, 118, 82, 9, "IDC_CAMPANE_STAT_TOOLDIA"},
        {1114, K::DropList, "", 6, 134, 60, 40, ""},
        {1115, K::Static, "Rotation", 70, 136, 82, 9, "IDC_CAMPANE_STAT_ROT"},
        {1091, K::Button, "", 88, 226, 31, 16, ""},
        {1090, K::Button, "", 121, 226, 31, 16, ""},
    };
    return table;
}

const std::vector<platform::ControlSpec>& UnitDialog()
{
    // The OK button's right edge, 175 + 50 = 225, lines up with the group frame's right edge, 7 +
    // 218 = 225.
    static const std::vector<platform::ControlSpec> table = {
        {1121, K::Group, "Anv\xe4nd standardinst\xe4llningar anpassade f\xf6r:", 7, 7, 218, 38, "IDC_MMINCH_GROUP_USE"},
        {1119, K::Radio, "Millimeter", 20, 22, 90, 12, "IDC_MMINCH_RADIO_MM", true},
        {1120, K::Radio, "Tum", 122, 22, 90, 12, "IDC_MMINCH_RADIO_INCH"},
        {1, K::DefButton, "OK", 175, 53, 50, 14, ""},
    };
    return table;
}

const std::vector<platform::ControlSpec>& AboutBox()
{
    // Every text row starts at x 48, clear of the 21-wide picture at x 14. The picture's id comes
    // from IDC_ABOUT_ICON in the header.
    static const std::vector<platform::ControlSpec> table = {
        {IDC_ABOUT_ICON, K::Picture, "", 14, 10, 21, 20, ""},
        {1102, K::Static, "Tarnvik", 48, 10, 170, 10, ""},
        {1104, K::Static, "Version", 48, 24, 170, 10, ""},
        // The two fixed lines are not translated: they read the same in every language.
        {1105, K::Static, "Text \xBB CNC", 48, 38, 170, 10, ""},
        {1106, K::Static, "\xA9 QuarvelBrisendal", 48, 50, 170, 10, ""},
        {1, K::DefButton, "OK", 172, 66, 50, 14, ""},
    };
    return table;
}

} // namespace panes
