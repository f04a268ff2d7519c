#include "shell/PaneTables.h"

namespace panes {

using platform::ControlKind;
using K = ControlKind;

const std::vector<platform::ControlSpec>& NewTextPane()
{
    static const std::vector<platform::ControlSpec> table = {
        {1007, K::Button, "", 12, 12, 48, 42, ""},
        {1008, K::Button, "", 12, 60, 48, 42, ""},
        {1010, K::Button, "", 12, 108, 48, 42, ""},
        {1011, K::Button, "", 12, 156, 48, 42, ""},
    };
    return table;
}

const std::vector<platform::ControlSpec>& PropertiesPane()
{
    // Labels on the left, fields on the right, 14 units a row.
    static const std::vector<platform::ControlSpec> table = {
        {1022, K::Static, "Text", 6, 4, 140, 9, "IDC_PROPPANE_STAT_TEXT"},
        {1021, K::Edit, "", 6, 14, 140, 13, ""},
        {1023, K::Static, "Font", 6, 30, 140, 9, "IDC_PROPPANE_STAT_FONT"},
        {1094, K::Static, "Material", 6, 30, 140, 9, "IDC_PROPPANE_STAT_MATERIAL_TYPE"},
        {1010, K::DropList, "", 6, 31, 140, 14, ""},
        {1093, K::DropList, "", 6, 31, 140, 14, ""},
        {1024, K::Static, "X", 6, 53, 70, 9, "IDC_PROPPANE_STAT_XSTART"},
        {1011, K::Edit, "", 80, 51, 66, 12, ""},
        {1025, K::Static, "Y", 6, 67, 70, 9, "IDC_PROPPANE_STAT_YSTART"},
        {1012, K::Edit, "", 80, 65, 66, 12, ""},
        {1026, K::Static, "Width", 6, 81, 70, 9, "IDC_PROPPANE_STAT_WIDTH"},
        {1014, K::Edit, "", 80, 79, 66, 12, ""},
        {1108, K::Static, "Char height", 6, 81, 70, 9, "IDC_PROPPANE_STAT_CHARHEIGHT"},
        {1005, K::Edit, "", 80, 79, 66, 12, ""},
        {1027, K::Static, "Height", 6, 95, 70, 9, "IDC_PROPPANE_STAT_HEIGHT"},
        {1015, K::Edit, "", 80, 93, 66, 12, ""},
        {1064, K::Static, "Start angle", 6, 95, 70, 9, "IDC_PROPPANE_STAT_A1"},
        {1004, K::Edit, "", 80, 93, 66, 12, ""},
        {1028, K::Static, "Angle", 6, 109, 70, 9, "IDC_PROPPANE_STAT_A2"},
        {1016, K::Edit, "", 80, 107, 66, 12, ""},
        {1029, K::Static, "Radius", 6, 123, 70, 9, "IDC_PROPPANE_STAT_RADIUS"},
        {1017, K::Edit, "", 80, 121, 66, 12, ""},
        {1091, K::Button, "", 80, 137, 32, 16, ""},
        {1090, K::Button, "", 114, 137, 32, 16, ""},
        {1030, K::Static, "Letter spacing", 6, 161, 70, 9, "IDC_PROPPANE_STAT_CHARSPACE"},
        {1018, K::Edit, "", 80, 159, 56, 12, ""},
        {1065, K::Spin, "", 136, 159, 10, 12, ""},
        {1191, K::Check, "Beakta verktygsdiameter", 6, 175, 140, 10, ""},
        {1135, K::Check, "Font spacing", 6, 187, 140, 10, "IDC_PROPPANE_CHECK_FONTSPACE"},
        {1139, K::Group, "", 4, 199, 144, 40, ""},
        {1136, K::Check, "", 8, 207, 10, 10, ""},
        {1177, K::Static, "Keep aspect ratio", 20, 208, 120, 9, "IDC_PROPPANE_STATTXT_RATIO"},
        {1137, K::Radio, "To width", 20, 220, 60, 10, "IDC_PROPPANE_RADIO_TOWIDTH", true},
        {1138, K::Radio, "To height", 82, 220, 62, 10, "IDC_PROPPANE_RADIO_TOHEIGHT"},
        {1141, K::Static, "Box width", 6, 247, 70, 9, "IDC_PROPPANE_STAT_BOXWIDTH"},
        {1006, K::Edit, "", 80, 245, 56, 12, ""},
        {1140, K::Spin, "", 136, 245, 10, 12, ""},
        {1019, K::Check, "Mirror X", 6, 263, 70, 10, "IDC_PROPPANE_CHECK_MIRRX"},
        {1020, K::Check, "Mirror Y", 80, 263, 66, 10, "IDC_PROPPANE_CHECK_MIRRY"},
    };
    return table;
}

const std::vector<platform::ControlSpec>& CamParamPane()
{
    static const std::vector<platform::ControlSpec> table = {
        {1039, K::Static, "Tool number", 6, 8, 74, 9, "IDC_CAMPANE_STAT_TOOLNR"},
        {1089, K::Edit, "", 82, 6, 64, 12, ""},
        {1033, K::Static, "Tool diameter", 6, 22, 74, 9, "IDC_CAMPANE_STAT_TOOLDIA"},
        {1010, K::Edit, "", 82, 20, 64, 12, ""},
        {1038, K::Static, "Cutting depth", 6, 36, 74, 9, "IDC_CAMPANE_STAT_CUTDEPTH"},
        {1005, K::Edit, "", 82, 34, 64, 12, ""},
        {1037, K::Static, "Rapid height", 6, 50, 74, 9, "IDC_CAMPANE_STAT_FASTHEIGHT"},
        {1006, K::Edit, "", 82, 48, 64, 12, ""},
        {1036, K::Static, "Feed XY", 6, 64, 74, 9, "IDC_CAMPANE_STAT_FEEDXY"},
        {1007, K::Edit, "", 82, 62, 64, 12, ""},
        {1035, K::Static, "Feed Z", 6, 78, 74, 9, "IDC_CAMPANE_STAT_FEEDZ"},
        {1008, K::Edit, "", 82, 76, 64, 12, ""},
        {1034, K::Static, "Spindle speed", 6, 92, 74, 9, "IDC_CAMPANE_STAT_SPEED"},
        {1009, K::Edit, "", 82, 90, 64, 12, ""},
        {1115, K::Static, "Rotation", 6, 106, 74, 9, "IDC_CAMPANE_STAT_ROT"},
        {1114, K::DropList, "", 82, 104, 64, 14, ""},
        {1091, K::Button, "", 82, 124, 31, 16, ""},
        {1090, K::Button, "", 115, 124, 31, 16, ""},
    };
    return table;
}

const std::vector<platform::ControlSpec>& UnitDialog()
{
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
    static const std::vector<platform::ControlSpec> table = {
        {1102, K::Static, "Tarnvik", 48, 10, 170, 10, ""},
        {1104, K::Static, "Version", 48, 24, 170, 10, ""},
        {1105, K::Static, "Text engraving for CNC machines", 48, 38, 170, 10, ""},
        {1106, K::Static, "Copyright (C) QuarvelBrisendal", 48, 50, 170, 10, ""},
        {1, K::DefButton, "OK", 172, 66, 50, 14, ""},
    };
    return table;
}

} // namespace panes
