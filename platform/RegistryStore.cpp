#include "platform/RegistryStore.h"

#include "platform/KnownFolders.h"
#include "platform/NameTable.h"
#include "platform/ProfileCache.h"
#include "platform/StoreLock.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <unistd.h>

namespace platform {

namespace {

struct Value {
    enum Kind { String, Int, Binary };
    std::wstring name;
    Kind kind = String;
    std::wstring text;
    std::int32_t number = 0;
    std::vector<std::uint8_t> bytes;
    // Deleted by a change: kept with its name in its place, so the positions
    // in the table of names hold; a value of that name set again is added at
    // the end. The file is written without it, so a store read holds none.
    bool gone = false;
};

// Keys and values keep the order they came in, which the file keeps; a
// table of names finds each at once, so neither reading a store nor a change
// to it compares a name with every other.
struct Key {
    std::wstring path;
    std::vector<Value> values;
    NameTable names;
    bool gone = false; // deleted, as Value::gone
};

struct Hive {
    std::vector<Key> keys;
    NameTable index; // of the keys' paths
    // The file is there but could not be read (a pipe, a device, too large, a
    // link that cannot be followed, bytes that are no store): it is never
    // overwritten with what little was read.
    bool unreadable = false;
    FileError why;
};

// "a\\b\\\\c\\" -> "a\b\c": empty parts dropped, blanks around parts kept.
std::wstring normalise(std::wstring_view path)
{
    std::wstring out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(L'\\', start);
        if (end == std::wstring_view::npos)
            end = path.size();
        if (end > start) {
            if (!out.empty())
                out += L'\\';
            out.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

// True when path lies strictly below parent.
bool isBelow(std::wstring_view path, std::wstring_view parent)
{
    if (parent.empty())
        return !path.empty();
    return path.size() > parent.size() && path[parent.size()] == L'\\'
        && equalsNoCase(path.substr(0, parent.size()), parent);
}

std::string quote(std::wstring_view text)
{
    std::string out = "\"";
    for (char c : wideToUtf8(text)) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\0': out += "\\0"; break;
        default: out += c;
        }
    }
    out += '"';
    return out;
}

// Reads a quoted text at pos; pos moves past the closing quote. Runs
// without escapes are taken whole.
bool unquote(std::string_view line, std::size_t& pos, std::wstring& text)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    std::string raw;
    for (++pos; pos < line.size(); ++pos) {
        const std::size_t stop = line.find_first_of("\\\"", pos);
        if (stop == std::string_view::npos)
            return false;
        if (raw.empty() && line[stop] == '"') { // no escape at all: the common case
            text = utf8ToWide(line.substr(pos, stop - pos));
            pos = stop + 1;
            return true;
        }
        raw.append(line.substr(pos, stop - pos));
        pos = stop;
        if (line[pos] == '"') {
            ++pos;
            text = utf8ToWide(raw);
            return true;
        }
        if (++pos >= line.size())
            return false;
        switch (line[pos]) {
        case 'n': raw += '\n'; break;
        case 'r': raw += '\r'; break;
        case '0': raw += '\0'; break;
        default: raw += line[pos];
        }
    }
    return false;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool parseValue(std::string_view line, Value& value)
{
    std::size_t pos = 0;
    if (line.substr(0, 1) == "@") {
        pos = 1;
    } else if (!unquote(line, pos, value.name)) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=')
        return false;
    const std::string_view data = line.substr(pos + 1);
    if (data.substr(0, 1) == "\"") {
        std::size_t p = 0;
        value.kind = Value::String;
        return unquote(data, p, value.text) && p == data.size();
    }
    if (data.substr(0, 6) == "dword:") {
        const std::string_view digits = data.substr(6);
        if (digits.empty() || digits.size() > 8)
            return false;
        std::uint32_t n = 0;
        for (char c : digits) {
            const int d = hexDigit(c);
            if (d < 0)
                return false;
            n = (n << 4) | static_cast<std::uint32_t>(d);
        }
        value.kind = Value::Int;
        value.number = static_cast<std::int32_t>(n);
        return true;
    }
    if (data.substr(0, 4) == "hex:") {
        const std::string_view digits = data.substr(4);
        value.kind = Value::Binary;
        value.bytes.reserve(digits.size() / 3 + 1);
        for (std::size_t i = 0; i < digits.size();) {
            if (i + 2 > digits.size())
                return false;
            const int hi = hexDigit(digits[i]);
            const int lo = hexDigit(digits[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            value.bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
            i += 2;
            if (i < digits.size()) {
                if (digits[i] != ',')
                    return false;
                ++i;
            }
        }
        return true;
    }
    return false;
}

auto pathAt(const Hive& hive)
{
    return [&hive](std::size_t at) -> std::wstring_view { return hive.keys[at].path; };
}

auto nameAt(const Key& key)
{
    return [&key](std::size_t at) -> std::wstring_view { return key.values[at].name; };
}

Key* findKey(Hive& hive, std::wstring_view path)
{
    const std::size_t at = hive.index.find(path, pathAt(hive));
    return at == NameTable::npos || hive.keys[at].gone ? nullptr : &hive.keys[at];
}

const Key* findKey(const Hive& hive, std::wstring_view path)
{
    return findKey(const_cast<Hive&>(hive), path);
}

// The position of the value of the name in the key, or npos.
std::size_t findName(const Key& key, std::wstring_view name)
{
    const std::size_t at = key.names.find(name, nameAt(key));
    return at == NameTable::npos || key.values[at].gone ? NameTable::npos : at;
}

// The key of the path (normalised), appended when the hive has none.
Key& keyOf(Hive& hive, const std::wstring& path)
{
    if (Key* k = findKey(hive, path))
        return *k;
    hive.keys.push_back(Key{path, {}, {}, false});
    hive.index.put(hive.keys.size() - 1, pathAt(hive));
    return hive.keys.back();
}

bool isBlankLine(std::string_view line)
{
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Lines the store cannot read are skipped, so one damaged line loses only
// itself; but a file none of whose lines the store can read is no store at
// all (another program's file, random bytes) and is left alone.
Hive hiveOf(const StoreBytes& found)
{
    Hive hive;
    if (found.why.kind != FileError::Kind::None) {
        hive.unreadable = true;
        hive.why = found.why;
        return hive;
    }
    if (!found.exists)
        return hive;
    const std::string& bytes = found.bytes;
    // The store is UTF-8 text: NUL bytes (UTF-16) or broken sequences are another form.
    if (utf8Form(bytes) == Utf8Form::Invalid) {
        hive.unreadable = true;
        hive.why = {FileError::Kind::Text, 0, 0, {}};
        return hive;
    }
    bool anyText = false;
    bool anyUnderstood = false;
    Key* current = nullptr;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (isBlankLine(line))
            continue;
        anyText = true;
        if (line.front() == ';') {
            anyUnderstood = true;
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            anyUnderstood = true;
            const std::wstring path = normalise(utf8ToWide(line.substr(1, line.size() - 2)));
            current = path.empty() ? nullptr : &keyOf(hive, path);
            if (current) {
                // Room for the lines up to the next header, grown by at least half, so
                // that a key of many values is not moved at every few values.
                const std::size_t next = bytes.find("\n[", start);
                const auto lines = static_cast<std::size_t>(
                    std::count(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(start, bytes.size())),
                               next == std::string::npos ? bytes.end() : bytes.begin() + static_cast<std::ptrdiff_t>(next),
                               '\n'));
                std::vector<Value>& values = current->values;
                if (values.capacity() < values.size() + lines)
                    values.reserve(std::max(values.size() + lines, values.capacity() + values.capacity() / 2));
            }
            continue;
        }
        Value value;
        if (parseValue(line, value))
            anyUnderstood = true;
        else
            continue;
        if (current) {
            // A name that comes again: the later line wins, in the earlier one's place.
            std::vector<Value>& values = current->values;
            values.push_back(std::move(value));
            const std::size_t at = current->names.add(values.size() - 1, nameAt(*current));
            if (at != values.size() - 1) {
                values[at] = std::move(values.back());
                values.pop_back();
            }
        }
    }
    if (anyText && !anyUnderstood) {
        hive = Hive{};
        hive.unreadable = true;
        hive.why = {FileError::Kind::Text, 0, 0, {}};
    }
    return hive;
}

// The store as the file holds it, parsed once per change of the file
// (ProfileCache): the program's start asks a dozen values of it.
std::shared_ptr<const Hive> load(const std::string& file)
{
    static ProfileCache cache([](std::string&& bytes) -> ProfileCache::Parsed {
        StoreBytes found;
        found.exists = true;
        found.bytes = std::move(bytes);
        return std::make_shared<const Hive>(hiveOf(found));
    }, ProfileCache::System::real(), 2);
    const ProfileCache::File read = cache.load(file);
    if (read.parsed)
        return std::static_pointer_cast<const Hive>(read.parsed);
    StoreBytes found;
    found.exists = !read.why.missing();
    if (found.exists)
        found.why = read.why;
    return std::make_shared<const Hive>(hiveOf(found));
}

// The change a hive makes: the bytes of the file, or the reason it is not written.
StoreChange save(const Hive& hive)
{
    StoreChange change;
    if (hive.unreadable) {
        change.result = false;
        change.why = hive.why;
        return change;
    }
    std::string out = "; Tarnvik settings store\r\n";
    for (const Key& key : hive.keys) {
        if (key.gone)
            continue;
        out += "\r\n[" + wideToUtf8(key.path) + "]\r\n";
        for (const Value& v : key.values) {
            if (v.gone)
                continue;
            out += v.name.empty() ? std::string("@") : quote(v.name);
            out += '=';
            switch (v.kind) {
            case Value::String:
                out += quote(v.text);
                break;
            case Value::Int: {
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(static_cast<std::uint32_t>(v.number)));
                out += buf;
                break;
            }
            case Value::Binary: {
                // Two digits a byte, commas between, written in place: a value may be large.
                out += "hex:";
                static const char digits[] = "0123456789abcdef";
                const std::size_t at = out.size();
                out.resize(at + (v.bytes.empty() ? 0 : 3 * v.bytes.size() - 1), ',');
                char* hex = out.data() + at;
                for (std::size_t i = 0; i < v.bytes.size(); ++i) {
                    hex[3 * i] = digits[v.bytes[i] >> 4];
                    hex[3 * i + 1] = digits[v.bytes[i] & 15];
                }
                break;
            }
            }
            out += "\r\n";
        }
    }
    // A store its reader would refuse is not written: the file stays as it was.
    if (out.size() > maxStoreBytes()) {
        change.result = false;
        change.why = {FileError::Kind::TooLarge, EFBIG, maxStoreBytes(), {}};
        return change;
    }
    change.write = true;
    change.bytes = std::move(out);
    return change;
}

// A change of the hive made under the store's lock from the file as it is
// then: edit changes the hive, or gives the result when there is nothing to write.
bool changeHive(const std::string& file, const std::function<std::optional<bool>(Hive&)>& edit, FileError* why)
{
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash != std::string::npos && slash > 0 ? file.substr(0, slash) : std::string();
    return changeStore(file, [&](const StoreBytes& found) {
        Hive hive = hiveOf(found);
        if (!hive.unreadable)
            if (const std::optional<bool> result = edit(hive)) {
                StoreChange none;
                none.result = *result;
                return none;
            }
        return save(hive);
    }, why, maxStoreBytes(), folder);
}

// Changes read, modify and write the whole file; one at a time in this process.
// A change the windows start while this thread waits for the store's lock
// (the lock's pump) passes it, and its lock refuses it as busy.
std::recursive_mutex& changeMutex()
{
    static std::recursive_mutex m;
    return m;
}

// The key with all its parents, created when missing.
Key& makeKey(Hive& hive, const std::wstring& path)
{
    for (std::size_t pos = path.find(L'\\'); pos != std::wstring::npos; pos = path.find(L'\\', pos + 1))
        keyOf(hive, path.substr(0, pos));
    return keyOf(hive, path);
}

const Value* findValue(const Hive& hive, std::wstring_view key, std::wstring_view name, Value::Kind kind)
{
    const Key* k = findKey(hive, normalise(key));
    if (!k)
        return nullptr;
    const std::size_t at = findName(*k, name);
    if (at == NameTable::npos)
        return nullptr;
    const Value& v = k->values[at];
    return v.kind == kind ? &v : nullptr;
}

// The edits of a hive, each telling whether it changed anything.
// Sets the value in the key, which is made with its parents when missing;
// a name already there keeps its first spelling.
bool putValue(Hive& hive, const std::wstring& path, Value value)
{
    Key& k = makeKey(hive, path);
    const std::size_t at = findName(k, value.name);
    if (at == NameTable::npos) {
        k.values.push_back(std::move(value));
        k.names.put(k.values.size() - 1, nameAt(k));
        return true;
    }
    Value& v = k.values[at];
    const bool same = v.kind == value.kind && v.text == value.text && v.number == value.number && v.bytes == value.bytes;
    value.name = std::move(v.name);
    v = std::move(value);
    return !same;
}

bool eraseValue(Hive& hive, const std::wstring& path, std::wstring_view name)
{
    Key* k = findKey(hive, path);
    if (!k)
        return false;
    const std::size_t at = findName(*k, name);
    if (at == NameTable::npos)
        return false;
    Value& v = k->values[at];
    Value gone;
    gone.name = std::move(v.name);
    gone.gone = true;
    v = std::move(gone);
    return true;
}

// The key and every key below it: one pass over the keys.
bool eraseTree(Hive& hive, const std::wstring& path)
{
    bool erased = false;
    for (Key& k : hive.keys) {
        if (k.gone || !(equalsNoCase(k.path, path) || isBelow(k.path, path)))
            continue;
        k = Key{std::move(k.path), {}, {}, true};
        erased = true;
    }
    return erased;
}

bool setValue(const std::string& file, std::wstring_view key, Value value, FileError* why)
{
    const std::wstring path = normalise(key);
    if (path.empty())
        return false;
    std::lock_guard<std::recursive_mutex> lock(changeMutex());
    return changeHive(file, [&](Hive& hive) -> std::optional<bool> {
        if (!putValue(hive, path, value))
            return true; // the value it holds already
        return std::nullopt;
    }, why);
}

} // namespace

RegistryStore::RegistryStore() : file_(defaultFile()) {}

RegistryStore::RegistryStore(std::string file) : file_(std::move(file)) {}

std::string RegistryStore::defaultFile()
{
    return userAppDataFolder() + "/tarnvik/registry.ini";
}

bool RegistryStore::readable(FileError* why) const
{
    const auto loaded = load(file_);
    const Hive& hive = *loaded;
    if (hive.unreadable && why)
        *why = hive.why;
    return !hive.unreadable;
}

bool RegistryStore::createKey(std::wstring_view key, FileError* why)
{
    const std::wstring path = normalise(key);
    if (path.empty())
        return false;
    std::lock_guard<std::recursive_mutex> lock(changeMutex());
    return changeHive(file_, [&](Hive& hive) -> std::optional<bool> {
        if (findKey(hive, path))
            return true;
        makeKey(hive, path);
        return std::nullopt;
    }, why);
}

bool RegistryStore::keyExists(std::wstring_view key) const
{
    const std::wstring path = normalise(key);
    const auto loaded = load(file_);
    const Hive& hive = *loaded;
    if (findKey(hive, path))
        return true;
    for (const Key& k : hive.keys)
        if (isBelow(k.path, path))
            return true;
    return false;
}

bool RegistryStore::deleteTree(std::wstring_view key, FileError* why)
{
    const std::wstring path = normalise(key);
    if (path.empty())
        return false;
    std::lock_guard<std::recursive_mutex> lock(changeMutex());
    return changeHive(file_, [&](Hive& hive) -> std::optional<bool> {
        if (!eraseTree(hive, path))
            return false;
        return std::nullopt;
    }, why);
}

std::vector<std::wstring> RegistryStore::subKeys(std::wstring_view key) const
{
    const std::wstring path = normalise(key);
    const auto loaded = load(file_);
    const Hive& hive = *loaded;
    std::vector<std::wstring> out;
    std::unordered_set<std::wstring> seen; // folded
    for (const Key& k : hive.keys) {
        if (!isBelow(k.path, path))
            continue;
        const std::size_t from = path.empty() ? 0 : path.size() + 1;
        const std::size_t end = k.path.find(L'\\', from);
        std::wstring child = k.path.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from);
        if (seen.insert(foldedName(child)).second)
            out.push_back(std::move(child));
    }
    return out;
}

std::vector<std::wstring> RegistryStore::valueNames(std::wstring_view key) const
{
    std::vector<std::wstring> out;
    const auto loaded = load(file_);
    const Hive& hive = *loaded;
    if (const Key* k = findKey(hive, normalise(key)))
        for (const Value& v : k->values)
            out.push_back(v.name);
    return out;
}

std::optional<std::wstring> RegistryStore::getString(std::wstring_view key, std::wstring_view name) const
{
    const auto loaded = load(file_);
    const Hive& hive = *loaded;
    if (const Value* v = findValue(hive, key, name, Value::String))
        return v->text;
    return std::nullopt;
}

bool RegistryStore::setString(std::wstring_view key, std::wstring_view name, std::wstring_view value, FileError* why)
{
    Value v;
    v.name = name;
    v.kind = Value::String;
    v.text = value;
    return setValue(file_, key, std::move(v), why);
}

std::optional<std::int32_t> RegistryStore::getInt(std::wstring_view key, std::wstring_view name) const
{
    const auto loaded = load(file_);
    const Hive& hive = *loaded;
    if (const Value* v = findValue(hive, key, name, Value::Int))
        return v->number;
    return std::nullopt;
}

bool RegistryStore::setInt(std::wstring_view key, std::wstring_view name, std::int32_t value, FileError* why)
{
    Value v;
    v.name = name;
    v.kind = Value::Int;
    v.number = value;
    return setValue(file_, key, std::move(v), why);
}

std::optional<std::vector<std::uint8_t>> RegistryStore::getBinary(std::wstring_view key, std::wstring_view name) const
{
    const auto loaded = load(file_);
    const Hive& hive = *loaded;
    if (const Value* v = findValue(hive, key, name, Value::Binary))
        return v->bytes;
    return std::nullopt;
}

bool RegistryStore::setBinary(std::wstring_view key, std::wstring_view name, const std::vector<std::uint8_t>& value, FileError* why)
{
    Value v;
    v.name = name;
    v.kind = Value::Binary;
    v.bytes = value;
    return setValue(file_, key, std::move(v), why);
}

bool RegistryStore::deleteValue(std::wstring_view key, std::wstring_view name, FileError* why)
{
    std::lock_guard<std::recursive_mutex> lock(changeMutex());
    return changeHive(file_, [&](Hive& hive) -> std::optional<bool> {
        if (!eraseValue(hive, normalise(key), name))
            return false;
        return std::nullopt;
    }, why);
}

bool RegistryStore::apply(const std::vector<Change>& changes, FileError* why)
{
    std::lock_guard<std::recursive_mutex> lock(changeMutex());
    return changeHive(file_, [&](Hive& hive) -> std::optional<bool> {
        bool changed = false;
        const StringReader found = [&hive](std::wstring_view key, std::wstring_view name) -> std::optional<std::wstring> {
            if (const Value* v = findValue(hive, key, name, Value::String))
                return v->text;
            return std::nullopt;
        };
        const auto make = [&](const Change& c) {
            const std::wstring path = normalise(c.key);
            if (path.empty())
                return;
            if (c.kind == Change::Kind::DeleteTree) {
                changed = eraseTree(hive, path) || changed;
                return;
            }
            if (c.kind == Change::Kind::DeleteValue) {
                changed = eraseValue(hive, path, c.name) || changed;
                return;
            }
            Value value;
            value.name = c.name;
            value.kind = c.kind == Change::Kind::SetInt      ? Value::Int
                         : c.kind == Change::Kind::SetBinary ? Value::Binary
                                                             : Value::String;
            value.text = c.text;
            value.number = c.number;
            value.bytes = c.bytes;
            changed = putValue(hive, path, std::move(value)) || changed;
        };
        for (const Change& c : changes) {
            if (!c.from) {
                make(c);
                continue;
            }
            for (const Change& worked : c.from(found))
                make(worked);
        }
        if (!changed)
            return true;
        return std::nullopt;
    }, why);
}

} // namespace platform
