// The document's default values and the last-used settings it seeds.
#include "document/CTarnvik4Doc.h"

#include "model/CMMDisplay.h"
#include "shared/SettingsStore.h"

#include <algorithm>

namespace {


// Keys whose last-used value is seeded when missing; inInch false marks a
// key left alone in inches.
struct Seed {
    const char* key;
    bool isInt;
    double mm;
    bool inInch;
    double inch;
};

// In millimetres, in table order.
const Seed kMillimetreSeeds[] = {
    {"IDC_HORZTXT_EDIT_X", false, 0.0, true, 0.4},
    {"IDC_HORZTXT_EDIT_Y", false, 0.0, true, 0.4},
    {"IDC_HORZTXT_EDIT_W", false, 30.0, true, 3.0},
    {"IDC_HORZTXT_EDIT_H", false, 10.0, true, 1.0},
    {"IDC_HORZTXT_RADIO_MODE", true, 1, false, 0},
    {"IDC_HORZTXT_CHECK_ASPECT", true, 0, false, 0},
    {"IDC_HORZTXT_EDIT_X2", false, 0.0, false, 0},
    {"IDC_HORZTXT_EDIT_Y2", false, 0.0, false, 0},
    {"IDC_HORZTXT_EDIT_BOXW", false, 5.0, false, 0},
    {"IDC_HORZTXT_EDIT_FNTH", false, 3.0, false, 0},
    {"IDC_VERTTXT_EDIT_X", false, 10.0, true, 1.4},
    {"IDC_VERTTXT_EDIT_Y", false, 0.0, true, 0.4},
    {"IDC_VERTTXT_EDIT_W", false, 30.0, true, 3.0},
    {"IDC_VERTTXT_EDIT_H", false, 10.0, true, 1.0},
    {"IDC_VERTTXT_RADIO_MODE", true, 1, false, 0},
    {"IDC_VERTTXT_CHECK_ASPECT", true, 0, false, 0},
    {"IDC_VERTTXT_EDIT_X2", false, 0.0, false, 0},
    {"IDC_VERTTXT_EDIT_Y2", false, 0.0, false, 0},
    {"IDC_VERTTXT_EDIT_BOXW", false, 5.0, false, 0},
    {"IDC_VERTTXT_EDIT_FNTH", false, 3.0, false, 0},
    {"IDC_ARCTXT_EDIT_X", false, 0.0, false, 0},
    {"IDC_ARCTXT_EDIT_Y", false, 0.0, false, 0},
    {"IDC_ARCTXT_EDIT_R", false, 40.0, true, 1.6},
    {"IDC_ARCTXT_EDIT_H", false, 20.0, true, 0.8},
    {"IDC_ARCTXT_EDIT_A1", false, 135.0, false, 0},
    {"IDC_ARCTXT_EDIT_A2", false, 45.0, false, 0},
    {"IDC_ARCTXT_EDIT_BOXW", false, 30.0, false, 0},
    {"IDC_ARCTXT_RADIO_MODE", true, 1, false, 0},
    {"IDC_ANGTXT_EDIT_X", false, 10.0, true, 0.4},
    {"IDC_ANGTXT_EDIT_Y", false, 10.0, true, 0.4},
    {"IDC_ANGTXT_EDIT_W", false, 60.0, true, 3.0},
    {"IDC_ANGTXT_EDIT_H", false, 20.0, true, 1.0},
    {"IDC_ANGTXT_EDIT_A", false, 45.0, false, 0},
    {"IDC_ANGTXT_EDIT_A2", false, 45.0, false, 0},
    {"IDC_ANGTXT_RADIO_MODE", true, 1, false, 0},
    {"IDC_ANGTXT_CHECK_ASPECT", true, 0, false, 0},
    {"IDC_ANGTXT_EDIT_X2", false, 0.0, false, 0},
    {"IDC_ANGTXT_EDIT_Y2", false, 0.0, false, 0},
    {"IDC_ANGTXT_EDIT_BOXW", false, 5.0, false, 0},
    {"IDC_ANGTXT_EDIT_FNTH", false, 3.0, false, 0},
    {"ID_VIEW_SPIN_GRIDX", true, 5, true, 0.2},
    {"ID_VIEW_SPIN_GRIDY", true, 5, true, 0.2},
};

// In inches, in their own order.
const char* const kInchOrder[] = {
    "IDC_HORZTXT_EDIT_X", "IDC_HORZTXT_EDIT_Y", "IDC_HORZTXT_EDIT_W", "IDC_HORZTXT_EDIT_H",
    "IDC_VERTTXT_EDIT_X", "IDC_VERTTXT_EDIT_Y", "IDC_VERTTXT_EDIT_W", "IDC_VERTTXT_EDIT_H",
    "IDC_ARCTXT_EDIT_H",  "IDC_ARCTXT_EDIT_R",  "IDC_ANGTXT_EDIT_X",  "IDC_ANGTXT_EDIT_Y",
    "IDC_ANGTXT_EDIT_W",  "IDC_ANGTXT_EDIT_H",  "ID_VIEW_SPIN_GRIDX", "ID_VIEW_SPIN_GRIDY",
};

const Seed* findSeed(const char* key)
{
    for (const Seed& s : kMillimetreSeeds) {
        if (std::string(s.key) == key)
            return &s;
    }
    return nullptr;
}

} // namespace

void CTarnvik4Doc::LoadDefaults()
{
    int useInch = 0;
    ReadSettingInt(1, "Settings.UseInch", &useInch);
    const bool inch = useInch != 0;
    auto readDouble = [inch](const char* key, double& member, double mm, double in) {
        if (!ReadSettingDouble(1, key, &member))
            member = inch ? in : mm;
    };
    readDouble("Param.CharSpace", m_defaultParams.CharSpace, 0.5, 0.04);
    if (!ReadSettingInt(1, "Param.ToolNr", &m_defaultParams.ToolNr))
        m_defaultParams.ToolNr = 1;
    readDouble("Param.ToolDia", m_defaultParams.ToolDia, 0.5, 0.05);
    readDouble("Param.DepthZ", m_defaultParams.DepthZ, -1.0, -0.1);
    readDouble("Param.FastHeightZ", m_defaultParams.FastHeightZ, 2.0, 0.4);
    readDouble("Param.FeedXY", m_defaultParams.FeedXY, 200.0, 200.0);
    readDouble("Param.FeedZ", m_defaultParams.FeedZ, 100.0, 100.0);
    readDouble("Param.Speed", m_defaultParams.Speed, 2000.0, 2000.0);
    readDouble("Material.Width", m_materialWidth, 300.0, 10.0);
    readDouble("Material.Height", m_materialHeight, 200.0, 10.0);
    readDouble("Material.Xpos", m_materialX, 0.0, 0.0);
    readDouble("Material.Ypos", m_materialY, 0.0, 0.0);
    if (!ReadSettingInt(1, "Settings.LinesBezier", &m_linesBezier) || m_linesBezier < kMinLinesBezier
        || m_linesBezier > kMaxLinesBezier)
        m_linesBezier = inch ? 15 : 3;

    double scratch = 0.0;
    if (inch) {
        for (const char* key : kInchOrder) {
            if (!ReadSettingDouble(1, key, &scratch))
                WriteSettingDouble(1, key, findSeed(key)->inch);
        }
    } else {
        for (const Seed& seed : kMillimetreSeeds) {
            if (ReadSettingDouble(1, seed.key, &scratch))
                continue;
            if (seed.isInt)
                WriteSettingInt(1, seed.key, static_cast<int>(seed.mm));
            else
                WriteSettingDouble(1, seed.key, seed.mm);
        }
    }
    int showVertical = 0;
    if (!ReadSettingInt(1, "WizPageTxtAndFnt.ShowVerticalFonts", &showVertical))
        WriteSettingInt(1, "WizPageTxtAndFnt.ShowVerticalFonts", 0);
}

void CTarnvik4Doc::SaveDefaults()
{
    WriteSettingDouble(1, "Param.CharSpace", m_defaultParams.CharSpace);
    WriteSettingInt(1, "Param.ToolNr", m_defaultParams.ToolNr);
    WriteSettingDouble(1, "Param.ToolDia", m_defaultParams.ToolDia);
    WriteSettingDouble(1, "Param.DepthZ", m_defaultParams.DepthZ);
    WriteSettingDouble(1, "Param.FastHeightZ", m_defaultParams.FastHeightZ);
    WriteSettingDouble(1, "Param.FeedXY", m_defaultParams.FeedXY);
    WriteSettingDouble(1, "Param.FeedZ", m_defaultParams.FeedZ);
    WriteSettingDouble(1, "Param.Speed", m_defaultParams.Speed);
    RememberWorkpiece();
    WriteSettingDouble(1, "Material.Width", m_materialWidth);
    WriteSettingDouble(1, "Material.Height", m_materialHeight);
    WriteSettingDouble(1, "Material.Xpos", m_materialX);
    WriteSettingDouble(1, "Material.Ypos", m_materialY);
    WriteSettingInt(1, "Settings.LinesBezier", m_linesBezier);
    int consider = 0;
    if (!ReadSettingInt(1, "Param.CharSpace.ConsiderToolDiam", &consider))
        WriteSettingInt(1, "Param.CharSpace.ConsiderToolDiam", 1);
}
