#include "platform/IniProfile.h"

#include "platform/CNumber.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>
#include <unistd.h>

namespace platform {

namespace {

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\v' || c == L'\f';
}

std::wstring_view trimmed(std::wstring_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool sameName(std::wstring_view a, std::wstring_view b)
{
    return equalsNoCase(a, b);
}

struct Line {
    enum Kind { Blank, Comment, Section, Entry };
    Kind kind = Blank;
    std::wstring raw;                 // the line as it stands in the file
    std::wstring name;                // section name or key, trimmed
    std::optional<std::wstring> value; // entry value, trimmed; nullopt without '='
};

Line classify(std::wstring raw)
{
    Line line;
    const std::wstring_view t = trimmed(raw);
    if (t.empty()) {
        line.kind = Line::Blank;
    } else if (t.front() == L'[') {
        line.kind = Line::Section;
        std::wstring_view inner = t.substr(1);
        // The name ends at the last ']' of the line, so names may hold brackets.
        const std::size_t close = inner.rfind(L']');
        if (close != std::wstring_view::npos)
            inner = inner.substr(0, close);
        line.name = std::wstring(trimmed(inner));
    } else if (t.front() == L';') {
        line.kind = Line::Comment;
    } else {
        line.kind = Line::Entry;
        const std::size_t eq = t.find(L'=');
        if (eq == std::wstring_view::npos) {
            line.name = std::wstring(t);
        } else {
            line.name = std::wstring(trimmed(t.substr(0, eq)));
            line.value = std::wstring(trimmed(t.substr(eq + 1)));
        }
    }
    line.raw = std::move(raw);
    return line;
}

struct Document {
    bool exists = false;
    bool utf16 = false;
    // Bytes that are no text in any form the reader knows: nothing is read
    // from them and no write touches them, so the file stays as it was found.
    bool unreadable = false;
    FileReadError why; // why an unreadable file is
    std::vector<Line> lines;
};

constexpr std::string_view kUtf8Bom{"\xEF\xBB\xBF", 3};

// A file as another program leaves it: UTF-16LE without the byte-order mark
// (Notepad's "Unicode" saved elsewhere) or UTF-8 with one. Text is taken only
// when the bytes decode without loss and hold no NUL character (which no text
// of ours holds, but UTF-16BE or UTF-32 read as UTF-16LE would); a write then
// gives the file the UTF-16LE form with the mark that Windows' wide writer makes.
bool decodeUtf16le(std::string_view bytes, std::wstring& text)
{
    text = utf16leToWide(bytes);
    return wideToUtf16le(text) == bytes && text.find(L'\0') == std::wstring::npos;
}

bool decodeUtf8(std::string_view bytes, std::wstring& text)
{
    text = utf8ToWide(bytes);
    return wideToUtf8(text) == bytes && text.find(L'\0') == std::wstring::npos;
}

// Windows-1252 text holds no NUL byte, UTF-16LE text of ASCII letters one in
// every character: at the odd places, where UTF-16BE has them at the even ones.
// The names and numbers of an INI file are ASCII, so at least every other
// character of such a file has one; a stray NUL in narrow text is damage.
bool looksLikeUtf16le(std::string_view bytes)
{
    std::size_t odd = 0;
    std::size_t even = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0')
            ++(i % 2 ? odd : even);
    return odd > even && odd * 4 >= bytes.size();
}

Document parseBytes(std::string_view bytes)
{
    Document doc;
    doc.exists = true;
    std::wstring text;
    bool readable = true;
    if (hasUtf16leBom(bytes)) {
        doc.utf16 = true;
        readable = decodeUtf16le(bytes.substr(2), text);
    } else if (bytes.starts_with(kUtf8Bom)) {
        doc.utf16 = true;
        readable = decodeUtf8(bytes.substr(kUtf8Bom.size()), text);
    } else if (bytes.find('\0') != std::string_view::npos) {
        doc.utf16 = true;
        readable = looksLikeUtf16le(bytes) && decodeUtf16le(bytes, text);
    } else if (isUtf8BeyondAscii(bytes)) {
        doc.utf16 = true;
        text = utf8ToWide(bytes);
    } else {
        text = cp1252ToWide(bytes);
    }
    if (!readable) {
        doc.unreadable = true;
        doc.why = {FileReadError::Kind::Text, 0, 0, {}};
        return doc;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring raw = text.substr(start, end - start);
        if (!raw.empty() && raw.back() == L'\r')
            raw.pop_back();
        doc.lines.push_back(classify(std::move(raw)));
        start = end + 1;
    }
    return doc;
}

// Parsed files by path, reused while the file holds the same bytes: a
// program that looks up many texts in one file reads it each time (so every
// change is seen at once) but parses it only when it changed.
struct CachedFile {
    std::string bytes;
    std::shared_ptr<const Document> doc;
};

std::mutex& cacheMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<const Document> loadDocument(const std::string& path)
{
    static std::map<std::string, CachedFile> cache;
    static const auto missing = std::make_shared<const Document>();
    std::string bytes;
    std::string target;
    FileReadError why;
    if (!resolveStoreLinks(path, target, &why) || !readFileBytes(target, bytes, kMaxTextFileBytes, &why)) {
        // Something that is there but cannot be read is no missing file that
        // a write may replace.
        if (why.missing())
            return missing;
        return std::make_shared<const Document>(Document{true, false, true, why, {}});
    }
    {
        std::lock_guard<std::mutex> lock(cacheMutex());
        const auto it = cache.find(path);
        if (it != cache.end() && it->second.bytes == bytes)
            return it->second.doc;
    }
    auto doc = std::make_shared<const Document>(parseBytes(bytes));
    std::lock_guard<std::mutex> lock(cacheMutex());
    if (cache.size() >= 8)
        cache.clear();
    cache[path] = CachedFile{std::move(bytes), doc};
    return doc;
}

// One writer at a time in this process, so two writes cannot lose each other's change.
std::mutex& writeMutex()
{
    static std::mutex m;
    return m;
}

// Index of the header of the first section with the name, or npos.
std::size_t findSection(const Document& doc, std::wstring_view section)
{
    const std::wstring_view want = trimmed(section);
    for (std::size_t i = 0; i < doc.lines.size(); ++i)
        if (doc.lines[i].kind == Line::Section && sameName(doc.lines[i].name, want))
            return i;
    return std::wstring::npos;
}

// One past the last line of the section whose header is at index header.
std::size_t sectionEnd(const Document& doc, std::size_t header)
{
    std::size_t i = header + 1;
    while (i < doc.lines.size() && doc.lines[i].kind != Line::Section)
        ++i;
    return i;
}

std::size_t findKey(const Document& doc, std::size_t header, std::wstring_view key)
{
    const std::wstring_view want = trimmed(key);
    const std::size_t end = sectionEnd(doc, header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (doc.lines[i].kind == Line::Entry && sameName(doc.lines[i].name, want))
            return i;
    return std::wstring::npos;
}

std::wstring cutToBuffer(std::wstring s, std::size_t bufferSize)
{
    if (bufferSize == 0)
        return {};
    if (s.size() > bufferSize - 1)
        s.resize(bufferSize - 1);
    return s;
}

// What a read gives for the value of the key it found (null: no such key).
// A key written as "key=" holds the empty text; a line without '=' holds
// nothing, so it gives the default, as a missing key does.
std::wstring answer(const std::optional<std::wstring>* found, std::wstring_view defaultValue,
                    std::size_t bufferSize)
{
    if (!found || !*found) {
        // Windows drops trailing blanks of the default.
        std::wstring_view def = defaultValue;
        while (!def.empty() && isBlank(def.back()))
            def.remove_suffix(1);
        return cutToBuffer(std::wstring(def), bufferSize);
    }
    std::wstring value = **found;
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return cutToBuffer(std::move(value), bufferSize);
}

std::wstring readString(std::wstring_view section, std::wstring_view key,
                        std::wstring_view defaultValue, const std::string& path, std::size_t bufferSize)
{
    if (trimmed(key).empty())
        return {}; // an empty key name finds nothing, not even the default

    const auto loaded = loadDocument(path);
    const Document& doc = *loaded;
    const std::size_t header = findSection(doc, section);
    const std::size_t at = header == std::wstring::npos ? header : findKey(doc, header, key);
    return answer(at == std::wstring::npos ? nullptr : &doc.lines[at].value, defaultValue, bufferSize);
}

// A name as the case-blind comparison sees it.
std::wstring folded(std::wstring_view name)
{
    std::wstring out(name);
    for (wchar_t& c : out)
        c = foldCase(c);
    return out;
}

// A hash of a name as the case-blind comparison sees it.
std::size_t foldedHash(std::wstring_view name)
{
    std::size_t h = 1469598103934665603ull;
    for (const wchar_t c : name)
        h = (h ^ static_cast<std::size_t>(foldCase(c))) * 1099511628211ull;
    return h;
}

int readInt(std::wstring_view section, std::wstring_view key, int defaultValue, const std::string& path)
{
    const std::wstring text = readString(section, key, L"", path, 4096);
    if (text.empty())
        return defaultValue;
    // Digits are ASCII, so any other character just ends the number. A number
    // beyond the int range is damaged and reads as missing.
    bool outOfRange = false;
    const int value = cParseInt(wideToCp1252(text), nullptr, &outOfRange);
    return outOfRange ? defaultValue : value;
}

std::vector<std::wstring> readSection(std::wstring_view section, const std::string& path, std::size_t bufferSize)
{
    std::vector<std::wstring> out;
    const auto loaded = loadDocument(path);
    const Document& doc = *loaded;
    const std::size_t header = findSection(doc, section);
    if (header == std::wstring::npos)
        return out;
    const std::size_t end = sectionEnd(doc, header);
    // Room left for lines and their terminators; one more ends the list.
    std::size_t room = bufferSize > 0 ? bufferSize - 1 : SIZE_MAX;
    for (std::size_t i = header + 1; i < end; ++i) {
        const Line& line = doc.lines[i];
        if (line.kind != Line::Entry)
            continue;
        std::wstring text = line.name;
        if (line.value)
            text += L'=' + *line.value;
        if (bufferSize == 0) {
            out.push_back(std::move(text));
            continue;
        }
        if (text.size() + 1 <= room) {
            room -= text.size() + 1;
            out.push_back(std::move(text));
            continue;
        }
        if (room > 1) {
            text.resize(room - 1);
            out.push_back(std::move(text));
        }
        break;
    }
    return out;
}

std::vector<std::wstring> readSectionNames(const std::string& path)
{
    std::vector<std::wstring> out;
    const auto loaded = loadDocument(path);
    for (const Line& line : loaded->lines)
        if (line.kind == Line::Section)
            out.push_back(line.name);
    return out;
}

std::vector<std::wstring> readKeys(std::wstring_view section, const std::string& path)
{
    std::vector<std::wstring> out;
    const auto loaded = loadDocument(path);
    const Document& doc = *loaded;
    const std::size_t header = findSection(doc, section);
    if (header == std::wstring::npos)
        return out;
    const std::size_t end = sectionEnd(doc, header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (doc.lines[i].kind == Line::Entry)
            out.push_back(doc.lines[i].name);
    return out;
}

bool saveDocument(const Document& doc, const std::string& path, FileReadError* why)
{
    std::wstring text;
    for (const Line& line : doc.lines) {
        text += line.raw;
        text += L"\r\n";
    }
    std::string bytes;
    if (doc.utf16) {
        bytes = std::string(kUtf16leBom);
        bytes += wideToUtf16le(text);
    } else {
        bytes = wideToCp1252(text);
        if (isUtf8BeyondAscii(bytes)) // it would read back as UTF-8
            bytes = std::string(kUtf16leBom) + wideToUtf16le(text);
    }
    return replaceStoreFile(path, bytes, why);
}

bool hasLineBreak(std::wstring_view s)
{
    return s.find_first_of(L"\r\n") != std::wstring_view::npos;
}

// A key or value that would break the line structure of the file is refused
// instead of being written as extra lines or keys.
bool refusedKey(std::wstring_view key)
{
    return hasLineBreak(key) || key.find(L'=') != std::wstring_view::npos || trimmed(key).empty()
           || trimmed(key).front() == L'[' || trimmed(key).front() == L';';
}

// The file as a writer starts from; one it cannot read is never written over.
Document documentToWrite(const std::string& path, FileReadError* why)
{
    Document doc = *loadDocument(path);
    if (doc.unreadable && why)
        *why = doc.why;
    return doc;
}

bool writeString(std::wstring_view section, std::optional<std::wstring_view> key,
                 std::optional<std::wstring_view> value, const std::string& path, bool wideCaller,
                 FileReadError* why)
{
    const std::wstring_view sectionName = trimmed(section);
    if (hasLineBreak(sectionName))
        return false;
    if (key && refusedKey(*key))
        return false;
    if (value && hasLineBreak(*value))
        return false;

    std::lock_guard<std::mutex> lock(writeMutex());
    Document doc = documentToWrite(path, why);
    if (doc.unreadable)
        return false;
    const bool deleting = !key || !value;
    if (!doc.exists || doc.lines.empty()) {
        if (deleting)
            return true; // nothing to delete; a delete creates no file
        // A new (or empty) file: the wide writer makes it UTF-16LE.
        if (!doc.utf16)
            doc.utf16 = wideCaller;
    }

    const std::size_t header = findSection(doc, sectionName);
    if (!key) {
        if (header == std::wstring::npos)
            return true;
        const std::size_t end = sectionEnd(doc, header);
        doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(header),
                        doc.lines.begin() + static_cast<std::ptrdiff_t>(end));
        return saveDocument(doc, path, why);
    }
    const std::wstring keyName(trimmed(*key));
    if (!value) {
        if (header == std::wstring::npos)
            return true;
        const std::size_t at = findKey(doc, header, keyName);
        if (at == std::wstring::npos)
            return true;
        doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(at));
        return saveDocument(doc, path, why);
    }

    if (header == std::wstring::npos) {
        doc.lines.push_back(classify(L"[" + std::wstring(sectionName) + L"]"));
        doc.lines.push_back(classify(keyName + L"=" + std::wstring(*value)));
        return saveDocument(doc, path, why);
    }
    const std::size_t at = findKey(doc, header, keyName);
    if (at != std::wstring::npos) {
        // Replace in place; the key keeps the spelling it has in the file.
        doc.lines[at] = classify(doc.lines[at].name + L"=" + std::wstring(*value));
        return saveDocument(doc, path, why);
    }
    // Append after the last non-blank line of the section.
    std::size_t insertAt = sectionEnd(doc, header);
    while (insertAt > header + 1 && doc.lines[insertAt - 1].kind == Line::Blank)
        --insertAt;
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                     classify(keyName + L"=" + std::wstring(*value)));
    return saveDocument(doc, path, why);
}

std::string narrow(const std::wstring& s)
{
    return wideToCp1252(s);
}

std::vector<std::string> narrowAll(const std::vector<std::wstring>& v)
{
    std::vector<std::string> out;
    out.reserve(v.size());
    for (const auto& s : v)
        out.push_back(narrow(s));
    return out;
}

std::optional<std::wstring> widenOpt(std::optional<std::string_view> s)
{
    if (!s)
        return std::nullopt;
    return cp1252ToWide(*s);
}

} // namespace

// ---- narrow ----

std::string getProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                             const std::string& path, std::size_t bufferSize)
{
    return narrow(readString(cp1252ToWide(section), cp1252ToWide(key), cp1252ToWide(defaultValue), path, bufferSize));
}

int getProfileInt(std::string_view section, std::string_view key, int defaultValue, const std::string& path)
{
    return readInt(cp1252ToWide(section), cp1252ToWide(key), defaultValue, path);
}

std::vector<std::string> getProfileSection(std::string_view section, const std::string& path, std::size_t bufferSize)
{
    return narrowAll(readSection(cp1252ToWide(section), path, bufferSize));
}

std::vector<std::string> getProfileSectionNames(const std::string& path)
{
    return narrowAll(readSectionNames(path));
}

std::vector<std::string> getProfileKeys(std::string_view section, const std::string& path)
{
    return narrowAll(readKeys(cp1252ToWide(section), path));
}

bool writeProfileString(std::string_view section, std::optional<std::string_view> key,
                        std::optional<std::string_view> value, const std::string& path, FileReadError* why)
{
    const std::optional<std::wstring> k = widenOpt(key);
    const std::optional<std::wstring> v = widenOpt(value);
    return writeString(cp1252ToWide(section), k ? std::optional<std::wstring_view>(*k) : std::nullopt,
                       v ? std::optional<std::wstring_view>(*v) : std::nullopt, path, false, why);
}

// ---- wide ----

std::wstring getProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view defaultValue,
                              const std::string& path, std::size_t bufferSize)
{
    return readString(section, key, defaultValue, path, bufferSize);
}

int getProfileInt(std::wstring_view section, std::wstring_view key, int defaultValue, const std::string& path)
{
    return readInt(section, key, defaultValue, path);
}

std::vector<std::wstring> getProfileSection(std::wstring_view section, const std::string& path, std::size_t bufferSize)
{
    return readSection(section, path, bufferSize);
}

std::vector<std::wstring> getProfileSectionNamesW(const std::string& path)
{
    return readSectionNames(path);
}

std::vector<std::wstring> getProfileKeys(std::wstring_view section, const std::string& path)
{
    return readKeys(section, path);
}

bool writeProfileString(std::wstring_view section, std::optional<std::wstring_view> key,
                        std::optional<std::wstring_view> value, const std::string& path, FileReadError* why)
{
    return writeString(section, key, value, path, true, why);
}

// ---- one section at once ----

ProfileSectionSnapshot::ProfileSectionSnapshot(std::wstring_view section, const std::string& path)
{
    const auto loaded = loadDocument(path);
    file_ = loaded;
    const Document& doc = *loaded;
    const std::size_t header = findSection(doc, section);
    if (header == std::wstring::npos)
        return;
    const std::size_t end = sectionEnd(doc, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const Line& line = doc.lines[i];
        if (line.kind != Line::Entry)
            continue;
        keys_.push_back(line.name);
        values_.push_back(&line.value);
    }
    // Open addressing, at most half full; the first line of a key wins.
    std::size_t size = 16;
    while (size < 2 * keys_.size())
        size *= 2;
    slots_.assign(size, 0);
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        for (std::size_t at = foldedHash(keys_[i]) & (size - 1);; at = (at + 1) & (size - 1)) {
            if (slots_[at] == 0) {
                slots_[at] = static_cast<std::uint32_t>(i + 1);
                break;
            }
            if (equalsNoCase(keys_[slots_[at] - 1], keys_[i]))
                break;
        }
    }
}

const std::optional<std::wstring>* ProfileSectionSnapshot::find(std::wstring_view key) const
{
    if (slots_.empty())
        return nullptr;
    const std::wstring_view want = trimmed(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = foldedHash(want) & mask; slots_[at] != 0; at = (at + 1) & mask)
        if (equalsNoCase(keys_[slots_[at] - 1], want))
            return values_[slots_[at] - 1];
    return nullptr;
}

std::wstring ProfileSectionSnapshot::getString(std::wstring_view key, std::wstring_view defaultValue,
                                               std::size_t bufferSize) const
{
    if (trimmed(key).empty())
        return {};
    return answer(find(key), defaultValue, bufferSize);
}

bool rewriteProfileSection(std::wstring_view section, const std::function<bool(std::wstring_view key)>& drop,
                           const std::vector<std::pair<std::wstring, std::wstring>>& values,
                           const std::string& path, FileReadError* why)
{
    const std::wstring_view sectionName = trimmed(section);
    if (hasLineBreak(sectionName))
        return false;
    bool ok = true;
    std::vector<const std::pair<std::wstring, std::wstring>*> writes;
    for (const auto& change : values) {
        if (refusedKey(change.first) || hasLineBreak(change.second))
            ok = false;
        else
            writes.push_back(&change);
    }

    std::lock_guard<std::mutex> lock(writeMutex());
    Document doc = documentToWrite(path, why);
    if (doc.unreadable)
        return false;
    bool changed = false;
    std::size_t header = findSection(doc, sectionName);
    if (header != std::wstring::npos && drop) {
        const auto first = doc.lines.begin() + static_cast<std::ptrdiff_t>(header + 1);
        const auto last = doc.lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd(doc, header));
        const auto kept = std::remove_if(first, last,
                                         [&](const Line& line) { return line.kind == Line::Entry && drop(line.name); });
        changed = kept != last;
        doc.lines.erase(kept, last);
    }
    if (!writes.empty()) {
        if (!doc.exists || doc.lines.empty())
            doc.utf16 = true; // a new (or empty) file, as the wide writer makes it
        if (header == std::wstring::npos) {
            doc.lines.push_back(classify(L"[" + std::wstring(sectionName) + L"]"));
            header = doc.lines.size() - 1;
        }
        const std::size_t end = sectionEnd(doc, header);
        std::size_t insertAt = end;
        while (insertAt > header + 1 && doc.lines[insertAt - 1].kind == Line::Blank)
            --insertAt;
        // The first line of each key; new keys count on from the file's lines.
        const std::size_t count = doc.lines.size();
        std::unordered_map<std::wstring, std::size_t> at;
        for (std::size_t i = header + 1; i < end; ++i)
            if (doc.lines[i].kind == Line::Entry)
                at.emplace(folded(doc.lines[i].name), i);
        std::vector<Line> added;
        for (const auto* change : writes) {
            const std::wstring keyName(trimmed(change->first));
            const auto [it, isNew] = at.emplace(folded(keyName), count + added.size());
            if (isNew) {
                added.push_back(classify(keyName + L"=" + change->second));
                continue;
            }
            // Replaced in place; the key keeps the spelling it has in the file.
            Line& line = it->second < count ? doc.lines[it->second] : added[it->second - count];
            line = classify(line.name + L"=" + change->second);
        }
        doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                         std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        changed = true;
    }
    if (!changed)
        return ok;
    return saveDocument(doc, path, why) && ok;
}

// ---- files ----

bool profileFileReadable(const std::string& path, FileReadError* why)
{
    const auto doc = loadDocument(path);
    if (doc->unreadable && why)
        *why = doc->why;
    return !doc->unreadable;
}

bool isUnreadableProfileFile(const std::string& path)
{
    return !profileFileReadable(path);
}

bool createUtf16ProfileFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, kUtf16leBom.data(), 2) == 2;
    ::close(fd);
    return ok;
}

bool isUtf16ProfileFile(const std::string& path)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    char head[2];
    const bool bom = ::read(fd, head, 2) == 2 && hasUtf16leBom(std::string_view(head, 2));
    ::close(fd);
    return bom;
}

std::vector<IniSection> parseProfileText(std::string_view fileBytes)
{
    std::vector<IniSection> out;
    const Document doc = parseBytes(fileBytes);
    for (const Line& line : doc.lines) {
        if (line.kind == Line::Section)
            out.push_back(IniSection{line.name, {}});
        else if (line.kind == Line::Entry && !out.empty())
            out.back().entries.push_back(IniEntry{line.name, line.value});
    }
    return out;
}

} // namespace platform
