#include "platform/IniProfile.h"

#include "platform/CNumber.h"
#include "platform/NameTable.h"
#include "platform/ProfileCache.h"
#include "platform/StoreLock.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t npos = std::string::npos;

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

// The blanks are ASCII, so the UTF-8 text of a file is trimmed byte by byte.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// ---- the parsed file ----
//
// A file is held as one UTF-8 text with the place and kind of each line: a
// 64 MiB file costs about its own size, and names and values are decoded only
// when they are asked for. Tables of line numbers find a section and a key
// in it at once.

struct Line {
    enum Kind : std::uint8_t { Blank, Comment, Section, Entry };
    std::uint32_t begin = 0; // into Document::text, without the line end
    std::uint32_t end = 0;
    Kind kind = Blank;
};

// Open addressing over line numbers (index + 1, 0 free), at most half full.
struct LineTable {
    std::vector<std::uint32_t> slots;

    void reserve(std::size_t count)
    {
        std::size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        slots.assign(size, 0);
    }
    std::size_t mask() const { return slots.size() - 1; }
};

struct Document {
    bool exists = false;
    bool utf16 = false; // written back as UTF-16LE with the mark
    // Bytes that are no text in any form the reader knows, or a file that is
    // there but cannot be read: nothing is read from it and no write touches
    // it, so the file stays as it was found.
    bool unreadable = false;
    FileError why; // why an unreadable file is
    std::string text;  // UTF-8
    std::vector<Line> lines;
    LineTable sections; // the header of the first section of each name
    LineTable keys;     // the first line of each key in the first section of each name
    std::vector<std::uint32_t> keyHeader; // per slot of keys: the header the key belongs to

    std::string_view view(const Line& line) const { return std::string_view(text).substr(line.begin, line.end - line.begin); }
};

// Code points of valid UTF-8 (the text of a document always is).
template <typename F>
void forEachCodePoint(std::string_view s, F&& f)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = c;
        std::size_t n = 1;
        if (c >= 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            n = 2;
        }
        for (std::size_t k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        f(static_cast<wchar_t>(cp));
        i += n;
    }
}

using platform::foldedHash;

// foldedHash of the name's wide text.
std::size_t foldedHash(std::string_view utf8)
{
    std::size_t h = kFoldedHashStart;
    forEachCodePoint(utf8, [&](wchar_t c) { h = foldedHashStep(h, c); });
    return h;
}

bool sameName(std::string_view utf8, std::wstring_view want)
{
    std::size_t i = 0;
    bool same = true;
    forEachCodePoint(utf8, [&](wchar_t c) {
        same = same && i < want.size() && foldCase(c) == foldCase(want[i]);
        ++i;
    });
    return same && i == want.size();
}

bool sameName(std::string_view a, std::string_view b)
{
    return sameName(a, std::wstring_view(utf8ToWide(b)));
}

std::size_t keyHash(std::uint32_t header, std::size_t nameHash)
{
    return nameHash ^ (static_cast<std::size_t>(header) * 0x9E3779B97F4A7C15ull);
}

Line::Kind classify(std::string_view raw)
{
    const std::string_view t = trimmed(raw);
    if (t.empty())
        return Line::Blank;
    if (t.front() == '[')
        return Line::Section;
    if (t.front() == ';')
        return Line::Comment;
    return Line::Entry;
}

// A section's name, trimmed; it ends at the last ']' of the line, so names may hold brackets.
std::string_view sectionName(std::string_view raw)
{
    std::string_view inner = trimmed(raw).substr(1);
    const std::size_t close = inner.rfind(']');
    if (close != std::string_view::npos)
        inner = inner.substr(0, close);
    return trimmed(inner);
}

// A key and its value, trimmed; no value for a line without '='.
struct EntryParts {
    std::string_view name;
    std::optional<std::string_view> value;
};

EntryParts entryParts(std::string_view raw)
{
    const std::string_view t = trimmed(raw);
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return {t, std::nullopt};
    return {trimmed(t.substr(0, eq)), trimmed(t.substr(eq + 1))};
}

void buildTables(Document& doc)
{
    std::size_t headers = 0;
    std::size_t entries = 0;
    for (const Line& line : doc.lines) {
        headers += line.kind == Line::Section;
        entries += line.kind == Line::Entry;
    }
    doc.sections.reserve(headers);
    doc.keys.reserve(entries);
    doc.keyHeader.assign(doc.keys.slots.size(), 0);
    std::uint32_t header = 0; // + 1 of the section the lines belong to; 0 before the first
    bool first = false;       // that section is the first of its name
    for (std::uint32_t i = 0; i < doc.lines.size(); ++i) {
        const Line& line = doc.lines[i];
        if (line.kind == Line::Section) {
            header = i + 1;
            const std::string_view name = sectionName(doc.view(line));
            first = true;
            const std::size_t mask = doc.sections.mask();
            for (std::size_t at = foldedHash(name) & mask;; at = (at + 1) & mask) {
                const std::uint32_t slot = doc.sections.slots[at];
                if (slot == 0) {
                    doc.sections.slots[at] = i + 1;
                    break;
                }
                if (sameName(sectionName(doc.view(doc.lines[slot - 1])), name)) {
                    first = false;
                    break;
                }
            }
        } else if (line.kind == Line::Entry && header != 0 && first) {
            const std::string_view name = entryParts(doc.view(line)).name;
            const std::size_t mask = doc.keys.mask();
            for (std::size_t at = keyHash(header - 1, foldedHash(name)) & mask;; at = (at + 1) & mask) {
                const std::uint32_t slot = doc.keys.slots[at];
                if (slot == 0) {
                    doc.keys.slots[at] = i + 1;
                    doc.keyHeader[at] = header - 1;
                    break;
                }
                if (doc.keyHeader[at] == header - 1
                    && sameName(entryParts(doc.view(doc.lines[slot - 1])).name, name))
                    break;
            }
        }
    }
}

Document parseBytes(std::string bytes)
{
    Document doc;
    doc.exists = true;
    if (!decodeTextFile(std::move(bytes), doc.text, doc.utf16) || doc.text.size() >= UINT32_MAX) {
        doc.unreadable = true;
        doc.why = {FileError::Kind::Text, 0, 0, {}};
        doc.text.clear();
        return doc;
    }
    const std::string_view text = doc.text;
    doc.lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == npos)
            end = text.size();
        std::size_t last = end;
        if (last > start && text[last - 1] == '\r')
            --last;
        doc.lines.push_back(Line{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(last),
                                 classify(text.substr(start, last - start))});
        start = end + 1;
    }
    buildTables(doc);
    return doc;
}

// ---- parsed once per change of the file ----
//
// The cache (ProfileCache) decides when a file must be read again; a parse
// is made only of bytes it has not parsed before.

std::atomic<std::size_t> parsedFiles{0};

std::shared_ptr<const Document> unreadableDocument(const FileError& why)
{
    auto doc = std::make_shared<Document>();
    doc->exists = true;
    doc->unreadable = true;
    doc->why = why;
    return doc;
}

// The document of what the cache found. Something that is there but cannot
// be read is no missing file that a write may replace.
std::shared_ptr<const Document> documentOf(const ProfileCache::File& file)
{
    static const auto missing = std::make_shared<const Document>();
    if (file.parsed)
        return std::static_pointer_cast<const Document>(file.parsed);
    return file.why.missing() ? missing : unreadableDocument(file.why);
}

std::shared_ptr<const Document> loadDocument(const std::string& path)
{
    return documentOf(profileFileCache().load(path));
}

// One writer at a time in this process, so two writes cannot lose each other's change.
// A write the windows start while this thread waits for a store's lock (the
// lock's pump) passes it, and its lock refuses it as busy.
std::recursive_mutex& writeMutex()
{
    static std::recursive_mutex m;
    return m;
}

// ---- look-ups ----

// Index of the header of the first section with the name, or npos.
std::size_t findSection(const Document& doc, std::wstring_view section)
{
    if (doc.sections.slots.empty())
        return npos;
    const std::wstring_view want = trimmed(section);
    const std::size_t mask = doc.sections.mask();
    for (std::size_t at = foldedHash(want) & mask; doc.sections.slots[at] != 0; at = (at + 1) & mask) {
        const std::uint32_t line = doc.sections.slots[at] - 1;
        if (sameName(sectionName(doc.view(doc.lines[line])), want))
            return line;
    }
    return npos;
}

// One past the last line of the section whose header is at index header.
std::size_t sectionEnd(const Document& doc, std::size_t header)
{
    std::size_t i = header + 1;
    while (i < doc.lines.size() && doc.lines[i].kind != Line::Section)
        ++i;
    return i;
}

// The first line of the key in the section found by findSection, or npos.
std::size_t findKey(const Document& doc, std::size_t header, std::wstring_view key)
{
    if (doc.keys.slots.empty())
        return npos;
    const std::wstring_view want = trimmed(key);
    const std::size_t mask = doc.keys.mask();
    for (std::size_t at = keyHash(static_cast<std::uint32_t>(header), foldedHash(want)) & mask;
         doc.keys.slots[at] != 0; at = (at + 1) & mask) {
        const std::uint32_t line = doc.keys.slots[at] - 1;
        if (doc.keyHeader[at] == header && sameName(entryParts(doc.view(doc.lines[line])).name, want))
            return line;
    }
    return npos;
}

std::wstring cutToBuffer(std::wstring s, std::size_t bufferSize)
{
    if (bufferSize == 0)
        return {};
    if (s.size() > bufferSize - 1)
        s.resize(bufferSize - 1);
    return s;
}

// What a read gives for the value of the key it found (nullopt: no such key,
// or a line without '=', which holds nothing and so gives the default as a
// missing key does). A key written as "key=" holds the empty text.
std::wstring answer(std::optional<std::wstring_view> found, std::wstring_view defaultValue, std::size_t bufferSize)
{
    if (!found) {
        // Windows drops trailing blanks of the default.
        std::wstring_view def = defaultValue;
        while (!def.empty() && isBlank(def.back()))
            def.remove_suffix(1);
        return cutToBuffer(std::wstring(def), bufferSize);
    }
    std::wstring_view value = *found;
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return cutToBuffer(std::wstring(value), bufferSize);
}

std::wstring readString(std::wstring_view section, std::wstring_view key,
                        std::wstring_view defaultValue, const std::string& path, std::size_t bufferSize)
{
    if (trimmed(key).empty())
        return {}; // an empty key name finds nothing, not even the default

    const auto loaded = loadDocument(path);
    const Document& doc = *loaded;
    const std::size_t header = findSection(doc, section);
    const std::size_t at = header == npos ? header : findKey(doc, header, key);
    if (at == npos)
        return answer(std::nullopt, defaultValue, bufferSize);
    const std::optional<std::string_view> value = entryParts(doc.view(doc.lines[at])).value;
    if (!value)
        return answer(std::nullopt, defaultValue, bufferSize);
    const std::wstring wide = utf8ToWide(*value);
    return answer(std::wstring_view(wide), defaultValue, bufferSize);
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
    if (header == npos)
        return out;
    const std::size_t end = sectionEnd(doc, header);
    // Room left for lines and their terminators; one more ends the list.
    std::size_t room = bufferSize > 0 ? bufferSize - 1 : SIZE_MAX;
    for (std::size_t i = header + 1; i < end; ++i) {
        const Line& line = doc.lines[i];
        if (line.kind != Line::Entry)
            continue;
        const EntryParts parts = entryParts(doc.view(line));
        std::wstring text = utf8ToWide(parts.name);
        if (parts.value)
            text += L'=' + utf8ToWide(*parts.value);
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
            out.push_back(utf8ToWide(sectionName(loaded->view(line))));
    return out;
}

std::vector<std::wstring> readKeys(std::wstring_view section, const std::string& path)
{
    std::vector<std::wstring> out;
    const auto loaded = loadDocument(path);
    const Document& doc = *loaded;
    const std::size_t header = findSection(doc, section);
    if (header == npos)
        return out;
    const std::size_t end = sectionEnd(doc, header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (doc.lines[i].kind == Line::Entry)
            out.push_back(utf8ToWide(entryParts(doc.view(doc.lines[i])).name));
    return out;
}

// ---- writing ----

// The new file as changes to the lines of the old one: a range of lines
// left out (a deleted section), single lines left out or replaced, and new
// lines put in before one place (the end of the file for lines.size()).
struct Edit {
    std::size_t eraseBegin = npos;
    std::size_t eraseEnd = npos;
    std::vector<std::size_t> dropped;                        // ascending
    std::vector<std::pair<std::size_t, std::string>> replaced; // ascending, UTF-8
    std::size_t insertAt = npos;
    std::vector<std::string> inserted; // UTF-8
};

// The bytes of the file that the edit makes of the document, in the form
// given (UTF-16LE with the mark, or Windows-1252).
std::string encodeDocument(const Document& doc, const Edit& edit, bool utf16)
{
    std::string text;
    text.reserve(doc.text.size() + doc.lines.size() + 256);
    auto dropped = edit.dropped.begin();
    auto replaced = edit.replaced.begin();
    auto insertHere = [&](std::size_t i) {
        if (i == edit.insertAt)
            for (const std::string& line : edit.inserted)
                (text += line) += "\r\n";
    };
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        insertHere(i);
        if (dropped != edit.dropped.end() && *dropped == i) {
            ++dropped;
            continue;
        }
        if (i >= edit.eraseBegin && i < edit.eraseEnd)
            continue;
        if (replaced != edit.replaced.end() && replaced->first == i) {
            (text += replaced->second) += "\r\n";
            ++replaced;
            continue;
        }
        (text += doc.view(doc.lines[i])) += "\r\n";
    }
    insertHere(doc.lines.size());

    auto encode = [&](bool utf16) {
        std::string bytes;
        if (utf16) {
            bytes = kUtf16leBom;
            appendUtf8AsUtf16le(bytes, text);
        } else {
            appendUtf8AsCp1252(bytes, text);
        }
        return bytes;
    };
    std::string bytes = encode(utf16);
    // Narrow bytes that read as UTF-8 (a narrow writer's "Ã¥") would come
    // back as other letters: such a file keeps its values as UTF-16LE.
    if (!utf16 && utf8Form(bytes) == Utf8Form::BeyondAscii) {
        bytes = {};
        bytes = encode(true);
    }
    return bytes;
}

// A NUL character counts as one: no form of the file can hold it as text.
bool hasLineBreak(std::wstring_view s)
{
    return s.find_first_of(std::wstring_view(L"\r\n\0", 3)) != std::wstring_view::npos;
}

// A key or value that would break the line structure of the file is refused
// instead of being written as extra lines or keys.
bool refusedKey(std::wstring_view key)
{
    return hasLineBreak(key) || key.find(L'=') != std::wstring_view::npos || trimmed(key).empty()
           || trimmed(key).front() == L'[' || trimmed(key).front() == L';';
}

// What a writer makes of the file as it finds it: nothing to write (the
// result is then the writer's), or the edit of its lines and the form the
// file is written in.
struct Change {
    bool write = false;
    bool result = true; // false: a part of the change was refused
    bool utf16 = false;
    Edit edit;
};

// The document of a store's bytes as a writer found them under its lock.
std::shared_ptr<const Document> documentOf(const StoreBytes& found)
{
    static const auto missing = std::make_shared<const Document>();
    if (found.why.kind != FileError::Kind::None)
        return unreadableDocument(found.why);
    if (!found.exists)
        return missing;
    return std::make_shared<const Document>(parseBytes(found.bytes));
}

std::size_t maxWriteBytes = 0; // 0: kMaxTextFileBytes

// Writes what change makes of the file, under the store's lock (changeStore).
// A file the reader cannot take is never written over, and no file is
// written that the reader would refuse.
bool editFile(const std::string& path, const std::function<Change(const Document&)>& change, FileError* why)
{
    std::lock_guard<std::recursive_mutex> lock(writeMutex());
    return changeStore(path, [&](const StoreBytes& found) {
        StoreChange out;
        const auto doc = documentOf(found);
        if (doc->unreadable) {
            out.result = false;
            out.why = doc->why;
            return out;
        }
        const Change made = change(*doc);
        out.result = made.result;
        if (!made.write)
            return out;
        out.bytes = encodeDocument(*doc, made.edit, made.utf16);
        const std::size_t bound = maxWriteBytes ? maxWriteBytes : maxStoreBytes();
        if (out.bytes.size() > bound) {
            out = {};
            out.result = false;
            out.why = {FileError::Kind::TooLarge, EFBIG, bound, {}};
            return out;
        }
        out.write = true;
        return out;
    }, why, maxStoreBytes());
}

// The form of a file written from the document: its own, or for a missing or
// empty file UTF-16LE when asked for (or when it holds the mark alone).
bool formToWrite(const Document& doc, bool utf16WhenNew)
{
    return doc.exists && !doc.lines.empty() ? doc.utf16 : doc.utf16 || utf16WhenNew;
}

// Where new keys of the section go: after its last line that is neither
// blank nor left out.
std::size_t appendPlace(const Document& doc, std::size_t header, const std::vector<std::size_t>& dropped)
{
    std::size_t at = sectionEnd(doc, header);
    while (at > header + 1
           && (doc.lines[at - 1].kind == Line::Blank || std::binary_search(dropped.begin(), dropped.end(), at - 1)))
        --at;
    return at;
}

// Whether the edit of the section whose header is at index header leaves it
// as its readers find it: every name the edit touches keeps its number of
// lines and its first value (where in the section the lines stand aside).
// A change that keeps it so writes nothing.
bool sectionKept(const Document& doc, std::size_t header, const Edit& edit)
{
    if (edit.eraseBegin != npos || header == npos)
        return edit.eraseBegin == npos && edit.inserted.empty();
    const auto valueOf = [](std::string_view line) {
        const std::optional<std::string_view> value = entryParts(line).value;
        return value ? std::optional<std::string>(*value) : std::nullopt;
    };
    // New lines are new names unless lines are left out: the names they
    // bring are in the section no longer.
    if (edit.dropped.empty()) {
        if (!edit.inserted.empty())
            return false;
        for (const auto& [at, line] : edit.replaced)
            if (valueOf(doc.view(doc.lines[at])) != valueOf(line))
                return false;
        return true;
    }
    struct Seen {
        int lines[2] = {0, 0};
        std::optional<std::string> first[2];
    };
    std::unordered_map<std::wstring, Seen> touched;
    const auto nameOf = [](std::string_view line) { return foldedName(utf8ToWide(entryParts(line).name)); };
    for (const std::size_t at : edit.dropped)
        touched[nameOf(doc.view(doc.lines[at]))];
    for (const auto& [at, line] : edit.replaced) {
        touched[nameOf(doc.view(doc.lines[at]))];
        touched[nameOf(line)];
    }
    for (const std::string& line : edit.inserted)
        touched[nameOf(line)];
    const auto note = [&](std::string_view line, int when) {
        const auto found = touched.find(nameOf(line));
        if (found == touched.end())
            return;
        if (found->second.lines[when]++ == 0)
            found->second.first[when] = valueOf(line);
    };
    const std::size_t end = sectionEnd(doc, header);
    auto replaced = edit.replaced.begin();
    auto dropped = edit.dropped.begin();
    for (std::size_t i = header + 1; i <= end; ++i) {
        if (i == edit.insertAt)
            for (const std::string& line : edit.inserted)
                note(line, 1);
        if (i == end)
            break;
        if (doc.lines[i].kind != Line::Entry)
            continue;
        note(doc.view(doc.lines[i]), 0);
        if (dropped != edit.dropped.end() && *dropped == i) {
            ++dropped;
            continue;
        }
        if (replaced != edit.replaced.end() && replaced->first == i) {
            note((replaced++)->second, 1);
            continue;
        }
        note(doc.view(doc.lines[i]), 1);
    }
    for (const auto& [name, seen] : touched)
        if (seen.lines[0] != seen.lines[1] || seen.first[0] != seen.first[1])
            return false;
    return true;
}

bool writeString(std::wstring_view section, std::optional<std::wstring_view> key,
                 std::optional<std::wstring_view> value, const std::string& path, bool wideCaller,
                 FileError* why)
{
    const std::wstring_view name = trimmed(section);
    if (hasLineBreak(name))
        return false;
    if (key && refusedKey(*key))
        return false;
    if (value && hasLineBreak(*value))
        return false;

    return editFile(path, [&](const Document& doc) {
        Change change;
        change.utf16 = formToWrite(doc, wideCaller);
        Edit& edit = change.edit;
        const std::size_t header = findSection(doc, name);
        if (!key) {
            // Deleting from a missing file or section writes nothing, and makes no file.
            change.write = header != npos;
            edit.eraseBegin = header;
            edit.eraseEnd = change.write ? sectionEnd(doc, header) : npos;
            return change;
        }
        const std::wstring keyName(trimmed(*key));
        const std::size_t at = header == npos ? npos : findKey(doc, header, keyName);
        change.write = true;
        if (!value) {
            change.write = at != npos;
            edit.dropped.assign(change.write ? 1 : 0, at);
        } else if (header == npos) {
            edit.insertAt = doc.lines.size();
            edit.inserted = {wideToUtf8(L"[" + std::wstring(name) + L"]"), wideToUtf8(keyName + L"=" + std::wstring(*value))};
        } else if (at != npos) {
            // Replace in place; the key keeps the spelling it has in the file.
            const std::string_view spelled = entryParts(doc.view(doc.lines[at])).name;
            edit.replaced.emplace_back(at, std::string(spelled) + "=" + wideToUtf8(*value));
        } else {
            edit.insertAt = appendPlace(doc, header, {});
            edit.inserted = {wideToUtf8(keyName + L"=" + std::wstring(*value))};
        }
        change.write = !sectionKept(doc, header, edit);
        return change;
    }, why);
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
                        std::optional<std::string_view> value, const std::string& path, FileError* why)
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
                        std::optional<std::wstring_view> value, const std::string& path, FileError* why)
{
    return writeString(section, key, value, path, true, why);
}

// ---- one section at once ----

// Fills a snapshot from a parsed file.
class ProfileSectionBuilder {
public:
    static void build(ProfileSectionSnapshot& out, std::wstring_view section, const Document& doc)
    {
        const std::size_t header = findSection(doc, section);
        if (header == npos)
            return;
        const std::size_t end = sectionEnd(doc, header);
        // The section's names and values decoded into one text the views point into.
        // Sized once from the section's bytes (no character takes fewer) and lines.
        auto texts = std::make_shared<std::wstring>();
        if (end > header + 1)
            texts->reserve(doc.lines[end - 1].end - doc.lines[header + 1].begin);
        const std::size_t lines = end - header - 1;
        std::vector<std::pair<std::size_t, std::size_t>> names;
        std::vector<std::optional<std::pair<std::size_t, std::size_t>>> values;
        names.reserve(lines);
        values.reserve(lines);
        out.keys_.reserve(lines);
        out.values_.reserve(lines);
        auto add = [&](std::string_view utf8) {
            const std::size_t at = texts->size();
            *texts += utf8ToWide(utf8);
            return std::pair{at, texts->size() - at};
        };
        for (std::size_t i = header + 1; i < end; ++i) {
            const Line& line = doc.lines[i];
            if (line.kind != Line::Entry)
                continue;
            const EntryParts parts = entryParts(doc.view(line));
            names.push_back(add(parts.name));
            values.push_back(parts.value ? std::optional(add(*parts.value)) : std::nullopt);
        }
        const std::wstring_view all = *texts;
        for (std::size_t i = 0; i < names.size(); ++i) {
            out.keys_.push_back(all.substr(names[i].first, names[i].second));
            out.values_.push_back(values[i] ? std::optional(all.substr(values[i]->first, values[i]->second)) : std::nullopt);
        }
        out.file_ = std::move(texts);
        // Open addressing, at most half full; the first line of a key wins.
        std::size_t size = 16;
        while (size < 2 * out.keys_.size())
            size *= 2;
        out.slots_.assign(size, 0);
        for (std::size_t i = 0; i < out.keys_.size(); ++i) {
            for (std::size_t at = foldedHash(out.keys_[i]) & (size - 1);; at = (at + 1) & (size - 1)) {
                if (out.slots_[at] == 0) {
                    out.slots_[at] = static_cast<std::uint32_t>(i + 1);
                    break;
                }
                if (equalsNoCase(out.keys_[out.slots_[at] - 1], out.keys_[i]))
                    break;
            }
        }
    }
};

ProfileSectionSnapshot::ProfileSectionSnapshot(std::wstring_view section, const std::string& path)
{
    ProfileSectionBuilder::build(*this, section, *loadDocument(path));
}

const std::optional<std::wstring_view>* ProfileSectionSnapshot::find(std::wstring_view key) const
{
    if (slots_.empty())
        return nullptr;
    const std::wstring_view want = trimmed(key);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = foldedHash(want) & mask; slots_[at] != 0; at = (at + 1) & mask)
        if (equalsNoCase(keys_[slots_[at] - 1], want))
            return &values_[slots_[at] - 1];
    return nullptr;
}

std::wstring ProfileSectionSnapshot::getString(std::wstring_view key, std::wstring_view defaultValue,
                                               std::size_t bufferSize) const
{
    if (trimmed(key).empty())
        return {};
    const std::optional<std::wstring_view>* found = find(key);
    return answer(found ? *found : std::nullopt, defaultValue, bufferSize);
}

bool rewriteProfileSection(std::wstring_view section, const std::function<bool(std::wstring_view key)>& drop,
                           const std::vector<std::pair<std::wstring, std::wstring>>& values,
                           const std::string& path, FileError* why)
{
    return rewriteProfileSection(section, [&](const ProfileSectionSnapshot&, std::function<bool(std::wstring_view)>& d,
                                              std::vector<std::pair<std::wstring, std::wstring>>& v) {
        d = drop;
        v = values;
    }, path, why);
}

bool rewriteProfileSection(std::wstring_view section, const ProfileSectionChanges& changes, const std::string& path,
                           FileError* why)
{
    const std::wstring_view name = trimmed(section);
    if (hasLineBreak(name))
        return false;

    return editFile(path, [&](const Document& doc) {
        ProfileSectionSnapshot snapshot;
        ProfileSectionBuilder::build(snapshot, name, doc);
        std::function<bool(std::wstring_view)> drop;
        std::vector<std::pair<std::wstring, std::wstring>> values;
        changes(snapshot, drop, values);
        bool ok = true;
        std::vector<const std::pair<std::wstring, std::wstring>*> writes;
        for (const auto& change : values) {
            if (refusedKey(change.first) || hasLineBreak(change.second))
                ok = false;
            else
                writes.push_back(&change);
        }
        Change change;
        change.result = ok;
        change.utf16 = formToWrite(doc, true);
        Edit& edit = change.edit;
        const std::size_t header = findSection(doc, name);
        const std::size_t end = header == npos ? npos : sectionEnd(doc, header);
        if (header != npos && drop)
            for (std::size_t i = header + 1; i < end; ++i)
                if (doc.lines[i].kind == Line::Entry && drop(utf8ToWide(entryParts(doc.view(doc.lines[i])).name)))
                    edit.dropped.push_back(i);
        if (!writes.empty()) {
            // The first kept line of each key, or the place of a new key among the added lines.
            struct Place {
                bool isNew;
                std::size_t index;
            };
            std::unordered_map<std::wstring, Place> at;
            if (header != npos) {
                for (std::size_t i = header + 1; i < end; ++i)
                    if (doc.lines[i].kind == Line::Entry
                        && !std::binary_search(edit.dropped.begin(), edit.dropped.end(), i))
                        at.emplace(foldedName(utf8ToWide(entryParts(doc.view(doc.lines[i])).name)), Place{false, i});
                edit.insertAt = appendPlace(doc, header, edit.dropped);
            } else {
                edit.insertAt = doc.lines.size();
                edit.inserted.push_back(wideToUtf8(L"[" + std::wstring(name) + L"]"));
            }
            std::map<std::size_t, std::string> replaced;
            for (const auto* write : writes) {
                const std::wstring keyName(trimmed(write->first));
                const auto [it, isNew] = at.emplace(foldedName(keyName), Place{true, edit.inserted.size()});
                if (isNew) {
                    edit.inserted.push_back(wideToUtf8(keyName + L"=" + write->second));
                    continue;
                }
                // Replaced in place; the key keeps the spelling it has in the file.
                std::string& line = it->second.isNew ? edit.inserted[it->second.index] : replaced[it->second.index];
                const std::string_view spelled = it->second.isNew
                                                     ? entryParts(edit.inserted[it->second.index]).name
                                                     : entryParts(doc.view(doc.lines[it->second.index])).name;
                line = std::string(spelled) + "=" + wideToUtf8(write->second);
            }
            edit.replaced.assign(replaced.begin(), replaced.end());
        }
        change.write = !sectionKept(doc, header, edit);
        return change;
    }, why);
}

// ---- files ----

bool profileFileReadable(const std::string& path, FileError* why)
{
    const auto doc = loadDocument(path);
    if (doc->unreadable && why)
        *why = doc->why;
    return !doc->unreadable;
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

ProfileCache& profileFileCache()
{
    static ProfileCache cache([](std::string&& bytes) -> ProfileCache::Parsed {
        ++parsedFiles;
        return std::make_shared<const Document>(parseBytes(std::move(bytes)));
    });
    return cache;
}

void setMaxWriteBytesForTests(std::size_t bytes) { maxWriteBytes = bytes; }

std::size_t profileFilesParsed()
{
    return parsedFiles;
}

std::vector<IniSection> parseProfileText(std::string_view fileBytes)
{
    std::vector<IniSection> out;
    const Document doc = parseBytes(std::string(fileBytes));
    for (const Line& line : doc.lines) {
        if (line.kind == Line::Section) {
            out.push_back(IniSection{utf8ToWide(sectionName(doc.view(line))), {}});
        } else if (line.kind == Line::Entry && !out.empty()) {
            const EntryParts parts = entryParts(doc.view(line));
            out.back().entries.push_back(
                IniEntry{utf8ToWide(parts.name), parts.value ? std::optional(utf8ToWide(*parts.value)) : std::nullopt});
        }
    }
    return out;
}

} // namespace platform
