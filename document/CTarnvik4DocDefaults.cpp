// The document's default values and the last-used settings it seeds.
#include "document/CTarnvik4Doc.h"

#include "model/CMMDisplay.h"
#include "shared/EntryLimits.h"
#include "platform/TextCodec.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"

#include <algorithm>
#include <cfloat>
#include <functional>
#include <limits>
#include <string>

namespace {

using shared::Limits;
// A stored number is read as it is, whatever the field that shows it takes:
// only a size or a grid step must be above 0, as a workpiece, a text or a
// grid of no size (or of a negative one) cannot be drawn.
constexpr Limits kAnyNumber{-DBL_MAX, DBL_MAX};
constexpr Limits kAboveZero{std::numeric_limits<double>::denorm_min(), DBL_MAX};
// The seeds by the field that shows them.
constexpr Limits kLayoutSize = kAboveZero;
constexpr Limits kAngle = kAnyNumber;
constexpr Limits kGridStep = kAboveZero;
constexpr Limits kWhole = kAnyNumber;

// Keys whose last-used value is seeded when missing; inInch false marks a
// key left alone in inches.
struct Seed {
    const char* key;
    bool isInt;
    double mm;
    bool inInch;
    double inch;
    Limits limits;
};

// In millimetres, in table order.
const Seed kMillimetreSeeds[] = {
    {"IDC_HORZTXT_EDIT_X", false, 0.0, true, 0.4, kAnyNumber},
    {"IDC_HORZTXT_EDIT_Y", false, 0.0, true, 0.4, kAnyNumber},
    {"IDC_HORZTXT_EDIT_W", false, 30.0, true, 3.0, kLayoutSize},
    {"IDC_HORZTXT_EDIT_H", false, 10.0, true, 1.0, kLayoutSize},
    {"IDC_HORZTXT_RADIO_MODE", true, 1, false, 0, kWhole},
    {"IDC_HORZTXT_CHECK_ASPECT", true, 0, false, 0, kWhole},
    {"IDC_HORZTXT_EDIT_X2", false, 0.0, false, 0, kAnyNumber},
    {"IDC_HORZTXT_EDIT_Y2", false, 0.0, false, 0, kAnyNumber},
    {"IDC_HORZTXT_EDIT_BOXW", false, 5.0, false, 0, kLayoutSize},
    {"IDC_HORZTXT_EDIT_FNTH", false, 3.0, false, 0, kLayoutSize},
    {"IDC_VERTTXT_EDIT_X", false, 10.0, true, 1.4, kAnyNumber},
    {"IDC_VERTTXT_EDIT_Y", false, 0.0, true, 0.4, kAnyNumber},
    {"IDC_VERTTXT_EDIT_W", false, 30.0, true, 3.0, kLayoutSize},
    {"IDC_VERTTXT_EDIT_H", false, 10.0, true, 1.0, kLayoutSize},
    {"IDC_VERTTXT_RADIO_MODE", true, 1, false, 0, kWhole},
    {"IDC_VERTTXT_CHECK_ASPECT", true, 0, false, 0, kWhole},
    {"IDC_VERTTXT_EDIT_X2", false, 0.0, false, 0, kAnyNumber},
    {"IDC_VERTTXT_EDIT_Y2", false, 0.0, false, 0, kAnyNumber},
    {"IDC_VERTTXT_EDIT_BOXW", false, 5.0, false, 0, kLayoutSize},
    {"IDC_VERTTXT_EDIT_FNTH", false, 3.0, false, 0, kLayoutSize},
    {"IDC_ARCTXT_EDIT_X", false, 0.0, false, 0, kAnyNumber},
    {"IDC_ARCTXT_EDIT_Y", false, 0.0, false, 0, kAnyNumber},
    {"IDC_ARCTXT_EDIT_R", false, 40.0, true, 1.6, kLayoutSize},
    {"IDC_ARCTXT_EDIT_H", false, 20.0, true, 0.8, kLayoutSize},
    {"IDC_ARCTXT_EDIT_A1", false, 135.0, false, 0, kAngle},
    {"IDC_ARCTXT_EDIT_A2", false, 45.0, false, 0, kAngle},
    {"IDC_ARCTXT_EDIT_BOXW", false, 30.0, false, 0, kAngle},
    {"IDC_ARCTXT_RADIO_MODE", true, 1, false, 0, kWhole},
    {"IDC_ANGTXT_EDIT_X", false, 10.0, true, 0.4, kAnyNumber},
    {"IDC_ANGTXT_EDIT_Y", false, 10.0, true, 0.4, kAnyNumber},
    {"IDC_ANGTXT_EDIT_W", false, 60.0, true, 3.0, kLayoutSize},
    {"IDC_ANGTXT_EDIT_H", false, 20.0, true, 1.0, kLayoutSize},
    {"IDC_ANGTXT_EDIT_A", false, 45.0, false, 0, kAngle},
    {"IDC_ANGTXT_EDIT_A2", false, 45.0, false, 0, kAngle},
    {"IDC_ANGTXT_RADIO_MODE", true, 1, false, 0, kWhole},
    {"IDC_ANGTXT_CHECK_ASPECT", true, 0, false, 0, kWhole},
    {"IDC_ANGTXT_EDIT_X2", false, 0.0, false, 0, kAnyNumber},
    {"IDC_ANGTXT_EDIT_Y2", false, 0.0, false, 0, kAnyNumber},
    {"IDC_ANGTXT_EDIT_BOXW", false, 5.0, false, 0, kLayoutSize},
    {"IDC_ANGTXT_EDIT_FNTH", false, 3.0, false, 0, kLayoutSize},
    {"ID_VIEW_SPIN_GRIDX", true, 5, true, 0.2, kGridStep},
    {"ID_VIEW_SPIN_GRIDY", true, 5, true, 0.2, kGridStep},
};

// In inches, in their own order.
const char* const kInchOrder[] = {
    "IDC_HORZTXT_EDIT_X", "IDC_HORZTXT_EDIT_Y", "IDC_HORZTXT_EDIT_W", "IDC_HORZTXT_EDIT_H",
    "IDC_VERTTXT_EDIT_X", "IDC_VERTTXT_EDIT_Y", "IDC_VERTTXT_EDIT_W", "IDC_VERTTXT_EDIT_H",
    "IDC_ARCTXT_EDIT_H",  "IDC_ARCTXT_EDIT_R",  "IDC_ANGTXT_EDIT_X",  "IDC_ANGTXT_EDIT_Y",
    "IDC_ANGTXT_EDIT_W",  "IDC_ANGTXT_EDIT_H",  "ID_VIEW_SPIN_GRIDX", "ID_VIEW_SPIN_GRIDY",
};

const Seed* findSeed(std::string_view key)
{
    for (const Seed& s : kMillimetreSeeds) {
        if (key == s.key)
            return &s;
    }
    return nullptr;
}

} // namespace

void CTarnvik4Doc::LoadDefaults(shared::SettingsValues& owed)
{
    const bool inch = m_useInch != 0;
    struct Value {
        const char* key;
        double* member;
        double mm, in, min, max;
    };
    auto read = [inch](const Value& v) {
        if (!ReadSettingDoubleInRange(1, v.key, v.min, v.max, v.member))
            *v.member = inch ? v.in : v.mm;
    };
    read({"Param.CharSpace", &m_defaultParams.CharSpace, 0.5, 0.04, kAnyNumber.min, kAnyNumber.max});
    // The milling parameters as every reader of them takes them.
    ReadDefaultCamParams(&m_defaultParams.ToolNr, &m_defaultParams.ToolDia, &m_defaultParams.DepthZ,
                         &m_defaultParams.FastHeightZ, &m_defaultParams.FeedXY, &m_defaultParams.FeedZ,
                         &m_defaultParams.Speed, inch);
    const Value workpiece[] = {
        {"Material.Width", &m_materialWidth, 300.0, 10.0, kAboveZero.min, kAboveZero.max},
        {"Material.Height", &m_materialHeight, 200.0, 10.0, kAboveZero.min, kAboveZero.max},
        {"Material.Xpos", &m_materialX, 0.0, 0.0, kAnyNumber.min, kAnyNumber.max},
        {"Material.Ypos", &m_materialY, 0.0, 0.0, kAnyNumber.min, kAnyNumber.max},
    };
    for (const Value& v : workpiece)
        read(v);
    if (!ReadSettingInt(1, "Settings.LinesBezier", &m_linesBezier))
        m_linesBezier = inch ? 15 : 3;

    // The seeds of missing keys, written with the rest of what the start owes.
    double scratch = 0.0;
    const auto seed = [&owed](const char* key, std::wstring text) { owed.emplace_back(platform::cp1252ToWide(key), std::move(text)); };
    if (inch) {
        for (const char* key : kInchOrder) {
            if (!ReadLastUsedValue(key, scratch))
                seed(key, SettingDoubleText(findSeed(key)->inch));
        }
    } else {
        for (const Seed& s : kMillimetreSeeds) {
            if (!ReadLastUsedValue(s.key, scratch))
                seed(s.key, s.isInt ? SettingIntText(static_cast<int>(s.mm)) : SettingDoubleText(s.mm));
        }
    }
    int showVertical = 0;
    if (!ReadSettingInt(1, "WizPageTxtAndFnt.ShowVerticalFonts", &showVertical))
        seed("WizPageTxtAndFnt.ShowVerticalFonts", SettingIntText(0));
    ReadSettingInt(1, "Settings.dynamicTextWidth", &m_dynamicTextWidth);
    ReadSettingInt(1, "IDC_PROPPANE_COMBO_MATERIAL_TYPE", &m_workpieceShape);
    RememberStoredDefaults();
}

bool CTarnvik4Doc::ReadLastUsedValue(const std::string& key, double& value)
{
    const Seed* seed = findSeed(key);
    const Limits limits = seed ? seed->limits : kAnyNumber;
    return ReadSettingDoubleInRange(1, key, limits.min, limits.max, &value);
}

bool CTarnvik4Doc::LastUsedValueFits(const std::string& key, double value)
{
    const Seed* seed = findSeed(key);
    const Limits limits = seed ? seed->limits : kAnyNumber;
    return limits.min <= value && value <= limits.max;
}

namespace {

// The defaults the document keeps in the store, as the store holds them.
shared::SettingsValues DefaultsText(const CTarnvik4Doc& d)
{
    const CFrasParams& p = d.m_defaultParams;
    return {
        {L"Param.CharSpace", SettingDoubleText(p.CharSpace)},  {L"Param.ToolNr", SettingIntText(p.ToolNr)},
        {L"Param.ToolDia", SettingDoubleText(p.ToolDia)},      {L"Param.DepthZ", SettingDoubleText(p.DepthZ)},
        {L"Param.FastHeightZ", SettingDoubleText(p.FastHeightZ)}, {L"Param.FeedXY", SettingDoubleText(p.FeedXY)},
        {L"Param.FeedZ", SettingDoubleText(p.FeedZ)},          {L"Param.Speed", SettingDoubleText(p.Speed)},
        {L"Material.Width", SettingDoubleText(d.m_materialWidth)}, {L"Material.Height", SettingDoubleText(d.m_materialHeight)},
        {L"Material.Xpos", SettingDoubleText(d.m_materialX)},  {L"Material.Ypos", SettingDoubleText(d.m_materialY)},
        {L"Settings.LinesBezier", SettingIntText(d.m_linesBezier)},
    };
}

} // namespace

void CTarnvik4Doc::RememberStoredDefaults()
{
    // Those the store holds as they are written; one missing, refused or
    // written otherwise is written at the first save.
    const SettingsSnapshot store(shared::kStoreUser);
    m_storedDefaults.clear();
    for (auto& [key, value] : DefaultsText(*this))
        if (std::wstring text; store.ReadW(key, text) && text == value)
            m_storedDefaults.emplace_back(key, std::move(value));
}

void CTarnvik4Doc::SaveDefaults()
{
    RememberWorkpiece();
    // Only what changed here since it was read or saved goes to the store as
    // it is when written: a default another window of the program saved
    // meanwhile stays.
    shared::SettingsValues changed;
    const shared::SettingsValues now = DefaultsText(*this);
    for (const auto& value : now)
        if (std::find(m_storedDefaults.begin(), m_storedDefaults.end(), value) == m_storedDefaults.end())
            changed.push_back(value);
    RewriteIniValuesW(shared::kStoreUser, [&changed](const SettingsSnapshot& store,
                                                     std::function<bool(std::wstring_view)>&,
                                                     shared::SettingsValues& values) {
        values = changed;
        int consider = 0;
        if (!ReadSettingInt(store, "Param.CharSpace.ConsiderToolDiam", &consider))
            values.emplace_back(L"Param.CharSpace.ConsiderToolDiam", SettingIntText(1));
    });
    m_storedDefaults = now;
}
