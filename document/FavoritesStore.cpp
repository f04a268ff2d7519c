#include "document/FavoritesStore.h"

#include "model/DocumentServices.h"
#include "model/StdText.h"
#include "model/TextObject.h"
#include "model/TrueTypeText.h"
#include "platform/FileRead.h"
#include "platform/TextCodec.h"
#include "shared/EntryLimits.h"
#include "shared/FuncMix.h"
#include "shared/LangText.h"
#include "shared/Messages.h"
#include "shared/SettingsFile.h"
#include "shared/SettingsStore.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace {

constexpr int kAllUsers = shared::kStoreAllUsers;
constexpr const char* kCountKey = "SPEEDTXT.NrOfTexts";
constexpr std::wstring_view kPrefix = L"SPEEDTXT.";

// The keys of an entry that a deletion removes; the others (A1, A2, R,
// IsClockwise, Method, BoxWidth) stay until an entry of that number is
// written again. An entry exists in the file while it has one of these.
constexpr const wchar_t* kDeletedNames[] = {L"ToolDia", L"ToolNr", L"DepthZ", L"FastZ", L"FeedXY", L"FeedZ", L"Speed",
                                            L"Text", L"Font", L"IsStd", L"IsArc", L"X", L"Y", L"W", L"H", L"A",
                                            L"CharSpace", L"MirrorX", L"MirrorY"};

std::string EntryKey(int n, const char* name)
{
    return "SPEEDTXT." + std::to_string(n) + "." + name;
}

std::wstring WideKey(int n, const char* name) { return platform::cp1252ToWide(EntryKey(n, name)); }

// The limits of the pane fields that show a favourite's values once it is
// placed: sizes from 0.01, letter spacing and box width 0 to 100, the tool
// number any int, other numbers within what a field holds (the radius and the
// angles too: their 0 stands for "none" in entries of straight texts). A value outside them is refused as a
// damaged text is, and the entry's value for a missing key is used.
using shared::kAnyNumber;
using shared::Limits;
constexpr Limits kSize{0.01, shared::kLargestEntry};
constexpr Limits kSpacing{0.0, 100.0};
constexpr Limits kToolNumber{-2147483648.0, 2147483647.0};

double ReadDouble(const SettingsSnapshot& store, int n, const char* name, double missing,
                  Limits limits = kAnyNumber)
{
    double value = missing;
    ReadSettingDoubleInRange(store, EntryKey(n, name), limits.min, limits.max, &value);
    return value;
}

int ReadInt(const SettingsSnapshot& store, int n, const char* name, int missing)
{
    int value = missing;
    ReadSettingInt(store, EntryKey(n, name), &value);
    return value;
}

// The entry number of a key "SPEEDTXT.<n>.<name>" whose name a deletion
// removes; 0 for any other key. The number is written as the store writes it
// (no sign, no leading zero) and below the largest int, so that one more
// entry can follow it.
int DeletableEntryOf(std::wstring_view key)
{
    // Names compared as the store compares them (platform::foldCase), with
    // the ASCII letters folded here: this runs for every key of the store.
    const auto fold = [](wchar_t c) {
        return c < 128 ? (c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c) : platform::foldCase(c);
    };
    const auto same = [&fold](std::wstring_view a, std::wstring_view folded) {
        if (a.size() != folded.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (fold(a[i]) != folded[i])
                return false;
        return true;
    };
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> all;
        for (const wchar_t* name : kDeletedNames) {
            all.emplace_back(name);
            for (wchar_t& c : all.back())
                c = platform::foldCase(c);
        }
        return all;
    }();
    if (key.size() <= kPrefix.size() || !same(key.substr(0, kPrefix.size()), L"speedtxt."))
        return 0;
    key.remove_prefix(kPrefix.size());
    long long n = 0;
    std::size_t digits = 0;
    while (digits < key.size() && key[digits] >= L'0' && key[digits] <= L'9' && n < INT_MAX) {
        n = n * 10 + (key[digits] - L'0');
        ++digits;
    }
    if (digits == 0 || key[0] == L'0' || n >= INT_MAX || digits >= key.size() || key[digits] != L'.')
        return 0;
    const std::wstring_view name = key.substr(digits + 1);
    for (const std::wstring& deleted : names)
        if (same(name, deleted))
            return static_cast<int>(n);
    return 0;
}

// The stored count, below 0 read as 0.
int StoredCount(const SettingsSnapshot& store)
{
    int count = 0;
    ReadSettingInt(store, kCountKey, &count);
    return std::max(count, 0);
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

// The keys AddFavorite writes for the object, in their order.
FavoriteKeys KeysOf(const TextObject& o, bool trueType)
{
    const auto text = [](double v) { return SettingDoubleText(v); };
    FavoriteKeys keys;
    // The store is UTF-16: a TrueType text keeps every character it has.
    if (trueType) {
        keys.emplace_back("Text", o.GetTextW());
    } else {
        const char* t = o.GetText();
        keys.emplace_back("Text", platform::cp1252ToWide(t ? t : ""));
    }
    keys.emplace_back("Font", platform::cp1252ToWide(FontNameOf(o)));
    keys.emplace_back("IsStd", SettingIntText(trueType ? 0 : 1));
    keys.emplace_back("IsArc", SettingIntText(o.onArc ? 1 : 0));
    keys.emplace_back("X", text(o.X));
    keys.emplace_back("Y", text(o.Y));
    keys.emplace_back("W", text(o.W));
    keys.emplace_back("H", text(o.H));
    keys.emplace_back("A", text(o.angle));
    if (o.onArc) {
        const double start = o.angle;
        double end = o.endAngle;
        if (end > 2.0 * std::numbers::pi)
            end -= 2.0 * std::numbers::pi;
        keys.emplace_back("A1", text(start));
        keys.emplace_back("A2", text(end));
        keys.emplace_back("R", text(o.radius));
        const int clockwise = trueType ? (end > start ? 1 : 0) : (start < 0.0 ? 1 : 0);
        keys.emplace_back("IsClockwise", SettingIntText(clockwise));
    } else {
        keys.emplace_back("A1", SettingIntText(0));
        keys.emplace_back("A2", SettingIntText(0));
        keys.emplace_back("R", SettingIntText(0));
    }
    keys.emplace_back("Method", SettingIntText(o.layoutFlags));
    keys.emplace_back("BoxWidth", text(o.boxWidth));
    keys.emplace_back("ToolDia", text(o.params.ToolDia));
    keys.emplace_back("ToolNr", text(static_cast<double>(o.params.ToolNr)));
    keys.emplace_back("DepthZ", text(o.params.DepthZ));
    keys.emplace_back("FastZ", text(o.params.FastHeightZ));
    keys.emplace_back("FeedXY", text(o.params.FeedXY));
    keys.emplace_back("FeedZ", text(o.params.FeedZ));
    keys.emplace_back("Speed", text(o.params.Speed));
    // What an inserted favourite needs besides to be the text it was made from.
    keys.emplace_back("CharSpace", text(o.params.CharSpace));
    keys.emplace_back("MirrorX", SettingIntText(o.mirrorX));
    keys.emplace_back("MirrorY", SettingIntText(o.mirrorY));
    return keys;
}

using IniValues = std::vector<std::pair<std::wstring, std::wstring>>;

void AppendEntry(IniValues& values, int n, const FavoriteKeys& keys)
{
    for (const auto& [name, value] : keys)
        values.emplace_back(WideKey(n, name.c_str()), value);
}

} // namespace

int GetFavoriteCount(const SettingsSnapshot& store)
{
    // No more than the number of the last entry the file holds.
    int highest = 0;
    for (const std::wstring_view key : store.Keys())
        highest = std::max(highest, DeletableEntryOf(key));
    return std::min(StoredCount(store), highest);
}

int GetFavoriteCount()
{
    return GetFavoriteCount(SettingsSnapshot(kAllUsers));
}

std::vector<int> GetFavoriteEntries(const SettingsSnapshot& store)
{
    const int stored = StoredCount(store);
    std::vector<int> entries;
    for (const std::wstring_view key : store.Keys()) {
        const int n = DeletableEntryOf(key);
        if (n > 0 && n <= stored)
            entries.push_back(n);
    }
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

FavoriteKeys FavoriteKeysOf(const TextObject& object)
{
    return KeysOf(object, object.kind == TextObject::KindTrueType);
}

bool AddFavorite(TextObject* object, platform::FileError* why)
{
    const bool trueType = object && object->kind == TextObject::KindTrueType &&
                          dynamic_cast<TrueTypeText*>(object) != nullptr;
    const bool singleLine = object && object->kind == TextObject::KindStdText &&
                            dynamic_cast<StdText*>(object) != nullptr;
    if (!trueType && !singleLine) {
        shared::ShowMessage(GetLangText("There is no support to save this item to your favorites."));
        return false;
    }
    const FavoriteKeys keys = KeysOf(*object, trueType);
    // Right after the last entry there is, whatever the stored count claims,
    // as the store is when it is written: another user's favourite added
    // meanwhile keeps its number.
    // Never made again by a later write: its caller says it was not saved,
    // and the user adding it again must not get it twice.
    return RewriteIniValuesW(
        kAllUsers,
        [&](const SettingsSnapshot& store, std::function<bool(std::wstring_view)>&, IniValues& values) {
            const int n = GetFavoriteCount(store) + 1;
            values.emplace_back(platform::cp1252ToWide(kCountKey), SettingIntText(n));
            AppendEntry(values, n, keys);
        },
        why, shared::Retry::Never);
}

namespace {

// The list written as deleting every entry up to the store's count and adding
// each of the list in order writes it.
void WriteList(const SettingsSnapshot& store, const std::vector<FavoriteKeys>& list,
               std::function<bool(std::wstring_view)>& drop, IniValues& values)
{
    const int count = GetFavoriteCount(store);
    drop = [count](std::wstring_view key) {
        const int entry = DeletableEntryOf(key);
        return entry > 0 && entry <= count;
    };
    values.emplace_back(platform::cp1252ToWide(kCountKey), SettingIntText(static_cast<int>(list.size())));
    int n = 0;
    for (const FavoriteKeys& keys : list)
        AppendEntry(values, ++n, keys);
}

} // namespace

bool EditFavorites(const std::vector<FavoriteEdit>& edits, std::vector<size_t>& missed, platform::FileError* why)
{
    // A busy store's refusal keeps the change for the store's next write:
    // it owns the edits it makes.
    auto notMade = std::make_shared<std::vector<size_t>>();
    const bool written = RewriteIniValuesW(kAllUsers, [edits, notMade](const SettingsSnapshot& store,
                                                                       std::function<bool(std::wstring_view)>& drop,
                                                                       IniValues& values) {
        // Made again from the start when the store is found changed once more.
        std::vector<size_t>& missed = *notMade;
        missed.clear();
        std::vector<bool> made(edits.size(), false);
        std::vector<FavoriteKeys> list;
        for (const int n : GetFavoriteEntries(store)) {
            FavoriteKeys keys = ReadFavoriteKeys(store, n);
            size_t e = 0;
            while (e < edits.size() && (made[e] || edits[e].was != keys))
                ++e;
            if (e == edits.size()) {
                list.push_back(std::move(keys));
                continue;
            }
            made[e] = true;
            if (edits[e].becomes)
                list.push_back(*edits[e].becomes);
        }
        for (size_t e = 0; e < edits.size(); ++e)
            if (!made[e])
                missed.push_back(e);
        if (missed.size() < edits.size())
            WriteList(store, list, drop, values);
    }, why);
    missed = *notMade;
    return written;
}

int ReadFavorite(const SettingsSnapshot& store, int n, TextObject* object)
{
    if (!object)
        return 0;
    TextObject& o = *object;
    // A missing position or angle counts as 0; a missing size keeps the
    // object's own, so that a damaged entry still gives a visible text.
    const int isArc = ReadInt(store, n, "IsArc", 0);
    const double x = ReadDouble(store, n, "X", 0.0);
    const double y = ReadDouble(store, n, "Y", 0.0);
    const double w = ReadDouble(store, n, "W", o.W, kSize);
    const double h = ReadDouble(store, n, "H", o.H, kSize);
    const double a = ReadDouble(store, n, "A", 0.0);
    const double a1 = ReadDouble(store, n, "A1", 0.0);
    const double a2 = ReadDouble(store, n, "A2", 0.0);
    const double r = ReadDouble(store, n, "R", 0.0);
    const int method = ReadInt(store, n, "Method", 8);
    const double boxWidth = ReadDouble(store, n, "BoxWidth", 0.0, kSpacing);
    const double toolDia = ReadDouble(store, n, "ToolDia", 0.0);
    const double toolNr = ReadDouble(store, n, "ToolNr", 0.0, kToolNumber);
    const double depthZ = ReadDouble(store, n, "DepthZ", 0.0);
    const double fastZ = ReadDouble(store, n, "FastZ", 0.0);
    const double feedXY = ReadDouble(store, n, "FeedXY", 0.0);
    const double feedZ = ReadDouble(store, n, "FeedZ", 0.0);
    const double speed = ReadDouble(store, n, "Speed", 0.0);
    const double charSpace = ReadDouble(store, n, "CharSpace", o.params.CharSpace, kSpacing);
    const int mirrorX = ReadInt(store, n, "MirrorX", 0);
    const int mirrorY = ReadInt(store, n, "MirrorY", 0);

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

namespace {

// Entry n's class, text and font in the document's fonts (none found: both null).
struct EntryHead {
    CFontList* trueType = nullptr;
    const CTextFont* stroke = nullptr;
    std::wstring textW; // a TrueType text's
    std::string text;   // a single-line text's
};

EntryHead ReadHead(const SettingsSnapshot& store, int n, const model::DocumentServices& fonts)
{
    int isStd = 0;
    ReadSettingInt(store, EntryKey(n, "IsStd"), &isStd);
    const std::wstring entry = L"SPEEDTXT." + std::to_wstring(n) + L".";
    std::wstring font;
    store.ReadW(entry + L"Font", font);
    EntryHead head;
    if (isStd == 0) {
        head.trueType = fonts.FindFontByName(platform::wideToCp1252(font));
        store.ReadW(entry + L"Text", head.textW);
    } else {
        head.stroke = fonts.FindFontByFile(model::StoredFontName(platform::wideToCp1252(font)));
        std::wstring text;
        store.ReadW(entry + L"Text", text);
        head.text = platform::wideToCp1252(text);
    }
    return head;
}

} // namespace

std::optional<std::wstring> FavoriteListText(const SettingsSnapshot& store, int n,
                                             const model::DocumentServices& fonts)
{
    EntryHead head = ReadHead(store, n, fonts);
    if (head.trueType)
        return std::move(head.textW);
    if (head.stroke)
        return platform::cp1252ToWide(head.text);
    return std::nullopt;
}

std::unique_ptr<TextObject> MakeFavorite(const SettingsSnapshot& store, int n, const model::DocumentServices& fonts,
                                         int32_t linesPerSpline, const CFrasParams& params)
{
    const EntryHead head = ReadHead(store, n, fonts);
    // Made in the layout of the text it was made from, so that nothing of
    // another layout stays behind in it.
    const int method = ReadInt(store, n, "Method", TextObject::LayoutAspectByHeight);
    const double boxWidth = ReadDouble(store, n, "BoxWidth", 0.0, kSpacing);
    std::unique_ptr<TextObject> object;
    if (head.trueType)
        object = std::make_unique<TrueTypeText>(head.trueType, head.textW, linesPerSpline, &params, method, boxWidth);
    else if (head.stroke)
        object = std::make_unique<StdText>(*head.stroke, head.text.c_str(), method, &params, boxWidth);
    if (!object)
        return nullptr;
    ReadFavorite(store, n, object.get());
    // Laid out with everything the entry gives it (the layout flags, box
    // width and tool come after the size).
    object->Relayout();
    return object;
}

FavoriteKeys ReadFavoriteKeys(const SettingsSnapshot& store, int n)
{
    static const char* const kNames[] = {"Text",  "Font",  "IsStd",   "IsArc",  "X",      "Y",
                                         "W",     "H",     "A",       "A1",     "A2",     "R",
                                         "IsClockwise", "Method", "BoxWidth", "ToolDia", "ToolNr", "DepthZ",
                                         "FastZ", "FeedXY", "FeedZ", "Speed", "CharSpace", "MirrorX", "MirrorY"};
    FavoriteKeys keys;
    for (const char* name : kNames) {
        std::wstring value;
        if (store.ReadW(WideKey(n, name), value))
            keys.emplace_back(name, value);
    }
    return keys;
}

std::wstring ReadFavoriteTextW(const SettingsSnapshot& store, int n)
{
    std::wstring text;
    store.ReadW(WideKey(n, "Text"), text);
    return text;
}

std::wstring ReadFavoriteTextW(int n)
{
    return ReadFavoriteTextW(SettingsSnapshot(kAllUsers), n);
}

void AddCurrentToFavorites(TextObject* object)
{
    if (!object || object->kind == TextObject::KindMaterial) {
        shared::ShowMessage(GetLangText("You have to select a text first."));
        return;
    }
    platform::FileError why;
    if (AddFavorite(object, &why))
        shared::ShowMessage(GetLangText("Have saved the selected text as a favorite."));
    else if (object->kind == TextObject::KindTrueType || object->kind == TextObject::KindStdText)
        shared::ShowSettingsNotSaved(kAllUsers, "The favorite could not be saved.", why); // the others were refused with their own box
}
