// The document's default values and the last-used settings it seeds.
#include "document/CTarnvik4Doc.h"

#include "model/CMMDisplay.h"
#include "shared/EntryLimits.h"
#include "platform/TextCodec.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"
#include "shared/LangText.h"
#include "shared/TextFormat.h"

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
    m_triedDefaults = DefaultsText(*this);
    m_refusedDefaults.clear();
    m_storedDefaults.clear();
    for (auto& [key, value] : DefaultsText(*this))
        if (std::wstring text; store.ReadW(key, text) && text == value)
            m_storedDefaults.emplace_back(key, std::move(value));
}

namespace {

// The name the user knows each default by: its field's label (the workpiece's
// four values are one).
const char* SettingName(std::wstring_view key)
{
    static const std::pair<std::wstring_view, const char*> names[] = {
        {L"Param.CharSpace", "IDC_PROPPANE_STAT_CHARSPACE"},   {L"Param.ToolNr", "IDC_CAMPANE_STAT_TOOLNR"},
        {L"Param.ToolDia", "IDC_CAMPANE_STAT_TOOLDIA"},        {L"Param.DepthZ", "IDC_CAMPANE_STAT_CUTDEPTH"},
        {L"Param.FastHeightZ", "IDC_CAMPANE_STAT_FASTHEIGHT"}, {L"Param.FeedXY", "IDC_CAMPANE_STAT_FEEDXY"},
        {L"Param.FeedZ", "IDC_CAMPANE_STAT_FEEDZ"},            {L"Param.Speed", "IDC_CAMPANE_STAT_SPEED"},
        {L"Material.Width", "Workpiece size and place"},       {L"Material.Height", "Workpiece size and place"},
        {L"Material.Xpos", "Workpiece size and place"},        {L"Material.Ypos", "Workpiece size and place"},
        {L"Settings.LinesBezier", "IDC_SETDLG_STATIC_BEZIER"},
        {L"IDC_PROPPANE_COMBO_MATERIAL_TYPE", "IDC_PROPPANE_STAT_MATERIAL_TYPE"},
    };
    for (const auto& [stored, name] : names)
        if (stored == key)
            return name;
    return nullptr;
}

} // namespace

std::wstring CTarnvik4Doc::NotSavedText(const std::vector<std::wstring>& keys)
{
    std::vector<std::string> names;
    for (const std::wstring& key : keys)
        if (const char* name = SettingName(key);
            name && std::find(names.begin(), names.end(), GetLangText(name)) == names.end())
            names.push_back(GetLangText(name));
    if (names.empty())
        return platform::cp1252ToWide(GetLangText("A setting you changed was not saved."));
    std::string list = names.front();
    for (size_t i = 1; i < names.size(); ++i)
        list += ", " + names[i];
    return platform::cp1252ToWide(shared::FormatText(
        GetLangText(names.size() == 1 ? "The setting %s was not saved." : "The settings %s were not saved."), {list}));
}

bool CTarnvik4Doc::SaveDefaults()
{
    RememberWorkpiece();
    // Only what changed here since it was read or saved goes to the store as
    // it is when written: a default another window of the program saved
    // meanwhile stays. What the store did not take counts as changed until
    // a write of it succeeds.
    shared::SettingsValues changed;
    const shared::SettingsValues now = DefaultsText(*this);
    for (const auto& value : now)
        if (std::find(m_storedDefaults.begin(), m_storedDefaults.end(), value) == m_storedDefaults.end())
            changed.push_back(value);
    // A refusal names what the user changed since the last save (and what
    // was refused then), not the defaults a fresh store does not hold yet.
    const auto contains = [](const auto& list, const auto& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    std::vector<std::wstring> keys;
    for (const auto& value : changed)
        if (!contains(m_triedDefaults, value) || contains(m_refusedDefaults, value.first))
            keys.push_back(value.first);
    if (keys.empty())
        for (const auto& value : changed)
            keys.push_back(value.first);
    shared::SettingsAction action(NotSavedText(keys));
    const bool saved = RewriteIniValuesW(shared::kStoreUser, [changed](const SettingsSnapshot& store,
                                                                      std::function<bool(std::wstring_view)>&,
                                                                      shared::SettingsValues& values) {
        values = changed;
        int consider = 0;
        if (!ReadSettingInt(store, "Param.CharSpace.ConsiderToolDiam", &consider))
            values.emplace_back(L"Param.CharSpace.ConsiderToolDiam", SettingIntText(1));
    });
    if (saved)
        m_storedDefaults = now;
    m_triedDefaults = now;
    m_refusedDefaults = saved ? std::vector<std::wstring>() : keys;
    m_defaultsOwed = !saved;
    return saved;
}
