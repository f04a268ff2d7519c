/*
 * Process-wide state behind the document service functions, plus two string helpers. The active
 * document and the tool-width flag are plain globals that the setters overwrite. The language
 * lookup sits in a function-local static. The load document is carried in the archive's own
 * context pointer, so each archive holds its own document.
 */
#include "model/DocumentServices.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <utility>

namespace model {

namespace {

DocumentServices* g_activeDocument = nullptr;
bool g_showToolWidth = false;

std::function<std::string(const std::string&)>& textLookup()
{
    // Built on the first call, so SetTextLookup or LangText used during another file's static
    // initialization still finds it constructed.
    static std::function<std::string(const std::string&)> lookup;
    return lookup;
}

} // namespace

void SetLoadDocument(platform::Archive& ar, DocumentServices* document)
{
    // Stored as the interface pointer itself, so LoadDocument gets it back unchanged.
    ar.context = document;
}

DocumentServices* LoadDocument(const platform::Archive& ar)
{
    return static_cast<DocumentServices*>(ar.context);
}

void SetActiveDocument(DocumentServices* document)
{
    g_activeDocument = document;
}

DocumentServices* ActiveDocument()
{
    return g_activeDocument;
}

void SetTextLookup(std::function<std::string(const std::string&)> lookup)
{
    textLookup() = std::move(lookup);
}

std::string LangText(const std::string& key)
{
    const auto& lookup = textLookup();
    // An empty std::function counts as no lookup, and the key is then returned unchanged.
    return lookup ? lookup(key) : key;
}

void SetShowToolWidth(bool on)
{
    g_showToolWidth = on;
}

bool ShowToolWidth()
{
    return g_showToolWidth;
}

std::string FileNameOf(const std::string& path)
{
    // Either separator counts, so "C:\fonts/a.fnt" gives "a.fnt"; an empty path gives an empty
    // name.
    const size_t sep = path.find_last_of("\\/");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string StoredFontName(const std::string& stored)
{
    // Any form other than UTF-8 beyond ASCII, including plain ASCII, is taken as already stored
    // correctly.
    if (platform::utf8Form(stored) != platform::Utf8Form::BeyondAscii)
        return stored;
    const std::wstring name = platform::utf8ToWide(stored);
    // A single character that Windows-1252 cannot hold keeps the whole stored name as it was.
    return std::all_of(name.begin(), name.end(), platform::isCp1252Representable) ? platform::wideToCp1252(name) : stored;
}

} // namespace model
