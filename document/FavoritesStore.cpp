#include "document/FavoritesStore.h"

#include "model/DocumentServices.h"
#include "model/StdText.h"
#include "model/TextObject.h"
#include "model/TrueTypeText.h"
#include "platform/IniProfile.h"
#include "platform/TextCodec.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Messages.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr int kAllUsers = shared::kStoreAllUsers;
constexpr const char* kCountKey = "SPEEDTXT.NrOfTexts";

std::string EntryKey(int n, const char* name)
{
    return "SPEEDTXT." + std::to_string(n) + "." + name;
}

std::wstring WideKey(int n, const char* name) { return platform::cp1252ToWide(EntryKey(n, name)); }

double ReadDouble(int n, const char* name, double missing)
{
    double value = missing;
    ReadSettingDouble(kAllUsers, EntryKey(n, name), &value);
    return value;
}

int ReadInt(int n, const char* name, int missing)
{
    int value = missing;
    ReadSettingInt(kAllUsers, EntryKey(n, name), &value);
    return value;
}

// The font name an entry keeps: the face name of a TrueType text, the file
// name of a single-line text's stroke font (empty without one).
std::string FontNameOf(const TextObject& object)
{
    std::string name;
    if (object.kind == TextObject::KindTrueType) {
        if (const auto* tt = dynamic_cast<const TrueTypeText*>(&object))
            name = tt->FaceName();
    } else if (const auto* single = dynamic_cast<const StdText*>(&object)) {
        name = single->Font() ? single->Font()->FileName() : single->FontFileName();
    }
    FuncMix::FileNameOf(name);
    return name;
}

} // namespace

int GetFavoriteCount()
{
    int count = 0;
    ReadSettingInt(kAllUsers, kCountKey, &count);
    return count;
}

void AddFavorite(TextObject* object)
{
    const bool trueType = object && object->kind == TextObject::KindTrueType &&
                          dynamic_cast<TrueTypeText*>(object) != nullptr;
    const bool singleLine = object && object->kind == TextObject::KindStdText &&
                            dynamic_cast<StdText*>(object) != nullptr;
    if (!trueType && !singleLine) {
        shared::ShowMessage(GetLangText("There is no support to save this item to your favorites."));
        return;
    }
    const TextObject& o = *object;
    const int n = GetFavoriteCount() + 1;
    WriteSettingInt(kAllUsers, kCountKey, n);

    // The store is UTF-16: a TrueType text keeps every character it has.
    if (trueType) {
        WriteIniValueW(kAllUsers, WideKey(n, "Text"), o.GetTextW());
    } else {
        const char* text = o.GetText();
        WriteSettingString(kAllUsers, EntryKey(n, "Text"), text ? text : "");
    }
    WriteSettingString(kAllUsers, EntryKey(n, "Font"), FontNameOf(o));
    WriteSettingInt(kAllUsers, EntryKey(n, "IsStd"), singleLine ? 1 : 0);
    WriteSettingInt(kAllUsers, EntryKey(n, "IsArc"), o.onArc ? 1 : 0);
    WriteSettingDouble(kAllUsers, EntryKey(n, "X"), o.X);
    WriteSettingDouble(kAllUsers, EntryKey(n, "Y"), o.Y);
    WriteSettingDouble(kAllUsers, EntryKey(n, "W"), o.W);
    WriteSettingDouble(kAllUsers, EntryKey(n, "H"), o.H);
    WriteSettingDouble(kAllUsers, EntryKey(n, "A"), o.angle);
    if (o.onArc) {
        const double start = o.angle;
        double end = o.endAngle;
        if (end > 2.0 * std::numbers::pi)
            end -= 2.0 * std::numbers::pi;
        WriteSettingDouble(kAllUsers, EntryKey(n, "A1"), start);
        WriteSettingDouble(kAllUsers, EntryKey(n, "A2"), end);
        WriteSettingDouble(kAllUsers, EntryKey(n, "R"), o.radius);
        const int clockwise = trueType ? (end > start ? 1 : 0) : (start < 0.0 ? 1 : 0);
        WriteSettingInt(kAllUsers, EntryKey(n, "IsClockwise"), clockwise);
    } else {
        WriteSettingInt(kAllUsers, EntryKey(n, "A1"), 0);
        WriteSettingInt(kAllUsers, EntryKey(n, "A2"), 0);
        WriteSettingInt(kAllUsers, EntryKey(n, "R"), 0);
    }
    WriteSettingInt(kAllUsers, EntryKey(n, "Method"), o.layoutFlags);
    WriteSettingDouble(kAllUsers, EntryKey(n, "BoxWidth"), o.boxWidth);
    WriteSettingDouble(kAllUsers, EntryKey(n, "ToolDia"), o.params.ToolDia);
    WriteSettingDouble(kAllUsers, EntryKey(n, "ToolNr"), static_cast<double>(o.params.ToolNr));
    WriteSettingDouble(kAllUsers, EntryKey(n, "DepthZ"), o.params.DepthZ);
    WriteSettingDouble(kAllUsers, EntryKey(n, "FastZ"), o.params.FastHeightZ);
    WriteSettingDouble(kAllUsers, EntryKey(n, "FeedXY"), o.params.FeedXY);
    WriteSettingDouble(kAllUsers, EntryKey(n, "FeedZ"), o.params.FeedZ);
    WriteSettingDouble(kAllUsers, EntryKey(n, "Speed"), o.params.Speed);
    // What an inserted favourite needs besides to be the text it was made from.
    WriteSettingDouble(kAllUsers, EntryKey(n, "CharSpace"), o.params.CharSpace);
    WriteSettingInt(kAllUsers, EntryKey(n, "MirrorX"), o.mirrorX);
    WriteSettingInt(kAllUsers, EntryKey(n, "MirrorY"), o.mirrorY);
}

int ReadFavorite(int n, TextObject* object)
{
    if (!object)
        return 0;
    TextObject& o = *object;
    // A missing position or angle counts as 0; a missing size keeps the
    // object's own, so that a damaged entry still gives a visible text.
    const int isArc = ReadInt(n, "IsArc", 0);
    const double x = ReadDouble(n, "X", 0.0);
    const double y = ReadDouble(n, "Y", 0.0);
    const double w = ReadDouble(n, "W", o.W);
    const double h = ReadDouble(n, "H", o.H);
    const double a = ReadDouble(n, "A", 0.0);
    const double a1 = ReadDouble(n, "A1", 0.0);
    const double a2 = ReadDouble(n, "A2", 0.0);
    const double r = ReadDouble(n, "R", 0.0);
    const int method = ReadInt(n, "Method", 8);
    const double boxWidth = ReadDouble(n, "BoxWidth", 0.0);
    const double toolDia = ReadDouble(n, "ToolDia", 0.0);
    const double toolNr = ReadDouble(n, "ToolNr", 0.0);
    const double depthZ = ReadDouble(n, "DepthZ", 0.0);
    const double fastZ = ReadDouble(n, "FastZ", 0.0);
    const double feedXY = ReadDouble(n, "FeedXY", 0.0);
    const double feedZ = ReadDouble(n, "FeedZ", 0.0);
    const double speed = ReadDouble(n, "Speed", 0.0);
    const double charSpace = ReadDouble(n, "CharSpace", o.params.CharSpace);
    const int mirrorX = ReadInt(n, "MirrorX", 0);
    const int mirrorY = ReadInt(n, "MirrorY", 0);

    if (!isArc) {
        // Where it was stored, on the grid or not.
        o.MoveTo(x, y);
        o.SetSize(w, h);
        o.SetAngle(a);
    } else {
        o.X = x;
        o.Y = y;
        o.onArc = 1;
        o.frame.isArc = 1;
        o.angle = a1;
        o.endAngle = a2;
        if (r != 0.0)
            o.radius = r;
        o.SetSize(w, h);
    }
    o.layoutFlags = method;
    o.boxWidth = boxWidth;
    o.params.ToolDia = toolDia;
    // Cut toward zero; a number beyond the int range (only a damaged file holds
    // one) counts as missing.
    o.params.ToolNr = std::isfinite(toolNr) && std::fabs(toolNr) < 2147483647.0 ? static_cast<int>(toolNr) : 0;
    o.params.DepthZ = depthZ;
    o.params.FastHeightZ = fastZ;
    o.params.FeedXY = feedXY;
    o.params.FeedZ = feedZ;
    o.params.Speed = speed;
    o.params.CharSpace = charSpace;
    o.mirrorX = mirrorX != 0 ? 1 : 0;
    o.mirrorY = mirrorY != 0 ? 1 : 0;
    return 0;
}

std::unique_ptr<TextObject> MakeFavorite(int n, const model::DocumentServices& fonts, int32_t linesPerSpline,
                                         const CFrasParams& params)
{
    int isStd = 0;
    std::string text, font;
    ReadSettingInt(kAllUsers, EntryKey(n, "IsStd"), &isStd);
    ReadSettingString(kAllUsers, EntryKey(n, "Text"), text);
    ReadSettingString(kAllUsers, EntryKey(n, "Font"), font);
    // Made in the layout of the text it was made from, so that nothing of
    // another layout stays behind in it.
    const int method = ReadInt(n, "Method", TextObject::LayoutAspectByHeight);
    const double boxWidth = ReadDouble(n, "BoxWidth", 0.0);
    std::unique_ptr<TextObject> object;
    if (isStd == 0) {
        if (CFontList* entry = fonts.FindFontByName(font))
            object = std::make_unique<TrueTypeText>(entry, ReadFavoriteTextW(n), linesPerSpline, &params, method,
                                                    boxWidth);
    } else if (const CTextFont* strokeFont = fonts.FindFontByFile(model::StoredFontName(font))) {
        object = std::make_unique<StdText>(*strokeFont, text.c_str(), method, &params, boxWidth);
    }
    if (!object)
        return nullptr;
    ReadFavorite(n, object.get());
    // Laid out with everything the entry gives it (the layout flags, box
    // width and tool come after the size).
    object->Relayout();
    return object;
}

int DeleteFavorite(int n)
{
    static const char* const kNames[] = {"ToolDia", "ToolNr", "DepthZ", "FastZ", "FeedXY", "FeedZ",
                                         "Speed",   "Text",   "Font",   "IsStd", "IsArc",  "X",
                                         "Y",       "W",      "H",      "A",      "CharSpace", "MirrorX",
                                         "MirrorY"};
    std::string file;
    if (shared::SettingsFilePath(kAllUsers, file)) {
        for (const char* name : kNames)
            platform::deleteProfileKey(std::wstring_view(L"LAST_USED_VALUES"), WideKey(n, name), file);
    }
    WriteSettingInt(kAllUsers, kCountKey, GetFavoriteCount() - 1);
    return 1;
}

FavoriteKeys ReadFavoriteKeys(int n)
{
    static const char* const kNames[] = {"Text",  "Font",  "IsStd",   "IsArc",  "X",      "Y",
                                         "W",     "H",     "A",       "A1",     "A2",     "R",
                                         "IsClockwise", "Method", "BoxWidth", "ToolDia", "ToolNr", "DepthZ",
                                         "FastZ", "FeedXY", "FeedZ", "Speed", "CharSpace", "MirrorX", "MirrorY"};
    FavoriteKeys keys;
    for (const char* name : kNames) {
        std::wstring value;
        if (ReadIniValueW(kAllUsers, WideKey(n, name), value))
            keys.emplace_back(name, value);
    }
    return keys;
}

void AppendFavoriteKeys(const FavoriteKeys& keys)
{
    const int n = GetFavoriteCount() + 1;
    WriteSettingInt(kAllUsers, kCountKey, n);
    for (const auto& [name, value] : keys)
        WriteIniValueW(kAllUsers, WideKey(n, name.c_str()), value);
}

std::wstring ReadFavoriteTextW(int n)
{
    std::wstring text;
    ReadIniValueW(kAllUsers, WideKey(n, "Text"), text);
    return text;
}

void AddCurrentToFavorites(TextObject* object)
{
    if (!object || object->kind == TextObject::KindMaterial) {
        shared::ShowMessage(GetLangText("You have to select a text first."));
        return;
    }
    AddFavorite(object);
    shared::ShowMessage(GetLangText("Have saved the selected text as a favorite."));
}
