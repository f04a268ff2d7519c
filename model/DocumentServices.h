#pragma once
// What the placed objects need of the document that owns them: the file
// version while a file is read, the stroke and TrueType font lookups, and the
// modified notice after a drag. The document implements it.
//
// While loading, the document travels in the archive (SetLoadDocument); the
// modified notice goes to the active document (SetActiveDocument), which the
// program sets when its document exists. Texts shown to the user are looked
// up through the program's language lookup (SetTextLookup).

#include "platform/Archive.h"

#include <functional>
#include <string>

class CTextFont;
class CFontList;

namespace model {

class DocumentServices {
public:
    virtual ~DocumentServices() = default;
    // The version of the file being read (0 before its first record).
    virtual int GetFileVersion() const = 0;
    virtual void SetFileVersion(int version) = 0;
    // The first stroke font whose file name (the part of its path after the
    // last separator) equals fileName without regard to letter case; null when
    // none does. The caller copies the font.
    virtual const CTextFont* FindFontByFile(const std::string& fileName) const = 0;
    // The first TrueType font entry of that face name (letter case ignored), or null.
    virtual CFontList* FindFontByName(const std::string& faceName) const = 0;
    // Why the stroke font file of that name (letter case ignored) is there but
    // could not be read, as a line naming it; empty when it was read or is absent.
    virtual std::wstring FontFileFailure(const std::string& fileName) const
    {
        (void)fileName;
        return {};
    }
    // The document was changed by the user (takes the undo snapshot).
    virtual void SetModifiedFlag(bool modified) = 0;
};

// The document an archive is loaded into (or stored from); null when none.
void SetLoadDocument(platform::Archive& ar, DocumentServices* document);
DocumentServices* LoadDocument(const platform::Archive& ar);

// The program's active document; null when there is none.
void SetActiveDocument(DocumentServices* document);
DocumentServices* ActiveDocument();

// The translation of a text key (the language lookup of the program); without
// a lookup installed the key itself.
void SetTextLookup(std::function<std::string(const std::string&)> lookup);
std::string LangText(const std::string& key);

// The application's "Tool width" choice: texts paint with a pen as wide as the tool while it is set.
void SetShowToolWidth(bool on);
bool ShowToolWidth();

// The part of a path after its last '\' or '/' (the whole path when it has none).
std::string FileNameOf(const std::string& path);

// A stroke font's file name as a document or the favourites stored it, in
// Windows-1252. Earlier builds stored a name beyond ASCII as UTF-8 bytes: it
// reads as the name it spells when Windows-1252 holds that name.
std::string StoredFontName(const std::string& stored);

} // namespace model
