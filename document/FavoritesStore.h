#pragma once
// The favourites: placed texts saved for inserting again, in any document and
// by any user of the machine. Each favourite is a numbered group of keys
// "SPEEDTXT.<n>.<name>" in the all-users settings store; "SPEEDTXT.NrOfTexts"
// alone decides which entries exist.

#include <cstdint>
#include <memory>

class CFrasParams;
class TextObject;
namespace model {
class DocumentServices;
}

// The stored count ("SPEEDTXT.NrOfTexts"), 0 when it is missing.
int GetFavoriteCount();

// Appends a TrueType or single-line text as the new last favourite. Any other
// object gets the message "There is no support to save this item to your
// favorites." and nothing is written.
void AddFavorite(TextObject* object);

// Applies entry n's geometry, layout flags, box width, milling parameters and
// mirroring to an object the caller made from the entry's text, font and
// class. An entry without a character spacing (one stored by an earlier
// version) leaves the object's. Always 0.
int ReadFavorite(int n, TextObject* object);

// A new text of entry n in the document's fonts, laid out as the text the
// entry was made from; null when the document lacks its font. A TrueType text
// takes the document's lines per spline segment, and both kinds its default
// milling parameters before the entry's.
std::unique_ptr<TextObject> MakeFavorite(int n, const model::DocumentServices& fonts, int32_t linesPerSpline,
                                         const CFrasParams& params);

// Removes entry n's keys (not its A1, A2, R, IsClockwise, Method, BoxWidth)
// and lowers the count by one; later entries keep their numbers. Always 1.
int DeleteFavorite(int n);

#include <string>
#include <utility>
#include <vector>

// The stored keys of one entry as they stand (name after "SPEEDTXT.<n>.",
// value as the UTF-16 store holds it), for keeping entries that could not be
// loaded when a list is written back.
using FavoriteKeys = std::vector<std::pair<std::string, std::wstring>>;
FavoriteKeys ReadFavoriteKeys(int n);
// Appends an entry from its kept keys as the new last favourite.
void AppendFavoriteKeys(const FavoriteKeys& keys);

// Entry n's text as stored, every character kept (a TrueType favourite may
// hold characters that Windows-1252 has not); empty when missing.
std::wstring ReadFavoriteTextW(int n);

// "Add to favorites" of the view: "You have to select a text first." without
// a text (none, or the workpiece); otherwise the text is added and "Have
// saved the selected text as a favorite." is shown.
void AddCurrentToFavorites(TextObject* object);
