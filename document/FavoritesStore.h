#pragma once
// The favourites: placed texts saved for inserting again, in any document and
// by any user of the machine. Each favourite is a numbered group of keys
// "SPEEDTXT.<n>.<name>" in the all-users settings store; "SPEEDTXT.NrOfTexts"
// alone decides which entries exist.
//
// The store is shared by every user, so a damaged count must cost no one
// time or entries: a count below 0 reads as 0, and a count above the number
// of the last entry the file holds reads as that number. An entry number up
// to the count whose keys are all gone (or all but those a deletion leaves)
// is a gap: it is skipped, not listed and not written back.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CFrasParams;
class SettingsSnapshot;
class TextObject;
namespace model {
class DocumentServices;
}
namespace platform {
struct FileError;
}

// The count of entries, bounded as above; 0 when it is missing. The first
// form reads the all-users store, the second a snapshot of it.
int GetFavoriteCount();
int GetFavoriteCount(const SettingsSnapshot& store);

// The numbers of the entries from 1 to the count that the file holds, in order.
std::vector<int> GetFavoriteEntries(const SettingsSnapshot& store);

// Appends a TrueType or single-line text as the new last favourite, right
// after the last entry there is. Any other object gets the message "There is
// no support to save this item to your favorites." and nothing is written.
// False when nothing was saved; why then holds the reason the store could
// not be written (kind None for an object of another kind).
bool AddFavorite(TextObject* object, platform::FileError* why = nullptr);

// Applies entry n's geometry, layout flags, box width, milling parameters and
// mirroring to an object the caller made from the entry's text, font and
// class. An entry without a character spacing (one stored by an earlier
// version) leaves the object's. Always 0.
int ReadFavorite(const SettingsSnapshot& store, int n, TextObject* object);

// A new text of entry n in the document's fonts, laid out as the text the
// entry was made from; null when the document lacks its font. A TrueType text
// takes the document's lines per spline segment, and both kinds its default
// milling parameters before the entry's.
std::unique_ptr<TextObject> MakeFavorite(const SettingsSnapshot& store, int n, const model::DocumentServices& fonts,
                                         int32_t linesPerSpline, const CFrasParams& params);

// The text the favourites list shows for entry n (a TrueType text's whole,
// a single-line text's Windows-1252 one), without making the text: nothing
// when the document lacks its font, as MakeFavorite then makes nothing.
std::optional<std::wstring> FavoriteListText(const SettingsSnapshot& store, int n,
                                             const model::DocumentServices& fonts);

// The stored keys of one entry as they stand (name after "SPEEDTXT.<n>.",
// value as the UTF-16 store holds it): what finds the entry again when its
// number has changed.
using FavoriteKeys = std::vector<std::pair<std::string, std::wstring>>;
FavoriteKeys ReadFavoriteKeys(const SettingsSnapshot& store, int n);
// The keys AddFavorite writes for a TrueType or single-line text.
FavoriteKeys FavoriteKeysOf(const TextObject& object);

// A change of an entry read earlier: the entry's keys as they were read, and
// what it becomes (nothing: it is deleted).
struct FavoriteEdit {
    FavoriteKeys was;
    std::optional<FavoriteKeys> becomes;
};
// The changes made to the store as it is when it is written, in one turn with
// every other writer of the store: each edit finds its entry by its keys, not
// by its number; every other entry stays, in the store's order (those another
// user or copy added meanwhile too), and the list is written back at once:
// the keys a deletion removes go from every entry up to the count, the
// entries are written renumbered from 1, and the count becomes the list's
// length. An edit that finds no entry as it was read (it
// was changed or deleted elsewhere meanwhile) is not made and its index goes
// into missed; when none is made nothing is written. False, with the reason,
// when the write failed and the store is as it was; refused by another
// program changing the store, the edits go with the store's next write.
bool EditFavorites(const std::vector<FavoriteEdit>& edits, std::vector<size_t>& missed,
                   platform::FileError* why = nullptr);

// Entry n's text as stored, every character kept (a TrueType favourite may
// hold characters that Windows-1252 has not); empty when missing.
std::wstring ReadFavoriteTextW(int n);
std::wstring ReadFavoriteTextW(const SettingsSnapshot& store, int n);

// "Add to favorites" of the view: "You have to select a text first." without
// a text (none, or the workpiece); otherwise the text is added and "Have
// saved the selected text as a favorite." is shown, or, when the store cannot
// be written, "The favorite could not be saved." with the file and the reason.
void AddCurrentToFavorites(TextObject* object);
