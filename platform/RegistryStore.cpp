#include "platform/RegistryStore.h"

#include "platform/KnownFolders.h"
#include "platform/StoreLock.h"
#include "platform/TextCodec.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <mutex>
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
};

struct Key {
    std::wstring path;
    std::vector<Value> values;
};

struct Hive {
    std::vector<Key> keys;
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

// Reads a quoted text at pos; pos moves past the closing quote.
bool unquote(std::string_view line, std::size_t& pos, std::wstring& text)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    std::string raw;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            text = utf8ToWide(raw);
            return true;
        }
        if (c == '\\') {
            if (++pos >= line.size())
                return false;
            switch (line[pos]) {
            case 'n': raw += '\n'; break;
            case 'r': raw += '\r'; break;
            case '0': raw += '\0'; break;
            default: raw += line[pos];
            }
        } else {
            raw += c;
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
            current = nullptr;
            for (Key& k : hive.keys)
                if (equalsNoCase(k.path, path))
                    current = &k;
            if (!current && !path.empty()) {
                hive.keys.push_back(Key{path, {}});
                current = &hive.keys.back();
            }
            continue;
        }
        Value value;
        if (parseValue(line, value))
            anyUnderstood = true;
        else
            continue;
        if (current) {
            bool replaced = false;
            for (Value& v : current->values)
                if (equalsNoCase(v.name, value.name)) {
                    v = value;
                    replaced = true;
                }
            if (!replaced)
                current->values.push_back(std::move(value));
        }
    }
    if (anyText && !anyUnderstood) {
        hive = Hive{};
        hive.unreadable = true;
        hive.why = {FileError::Kind::Text, 0, 0, {}};
    }
    return hive;
}

Hive load(const std::string& file)
{
    StoreBytes found;
    const int fd = openStoreFile(file, &found.why);
    found.exists = !found.why.missing();
    if (found.exists && fd >= 0 && readOpenFile(fd, found.bytes, kMaxTextFileBytes, &found.why))
        found.why = {};
    else if (!found.exists)
        found.why = {};
    if (fd >= 0)
        ::close(fd);
    return hiveOf(found);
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
        out += "\r\n[" + wideToUtf8(key.path) + "]\r\n";
        for (const Value& v : key.values) {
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
    if (out.size() > kMaxTextFileBytes) {
        change.result = false;
        change.why = {FileError::Kind::TooLarge, EFBIG, kMaxTextFileBytes, {}};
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
    }, why, kMaxTextFileBytes, folder);
}

// Changes read, modify and write the whole file; one at a time in this process.
// A change the windows start while this thread waits for the store's lock
// (the lock's pump) passes it, and its lock refuses it as busy.
std::recursive_mutex& changeMutex()
{
    static std::recursive_mutex m;
    return m;
}

Key* findKey(Hive& hive, std::wstring_view path)
{
    for (Key& k : hive.keys)
        if (equalsNoCase(k.path, path))
            return &k;
    return nullptr;
}

const Key* findKey(const Hive& hive, std::wstring_view path)
{
    return findKey(const_cast<Hive&>(hive), path);
}

// The key with all its parents, created when missing.
Key& makeKey(Hive& hive, const std::wstring& path)
{
    std::size_t pos = 0;
    for (;;) {
        pos = path.find(L'\\', pos);
        const std::wstring part = path.substr(0, pos);
        if (!findKey(hive, part))
            hive.keys.push_back(Key{part, {}});
        if (pos == std::wstring::npos)
            break;
        ++pos;
    }
    return *findKey(hive, path);
}

const Value* findValue(const Hive& hive, std::wstring_view key, std::wstring_view name, Value::Kind kind)
{
    const Key* k = findKey(hive, normalise(key));
    if (!k)
        return nullptr;
    for (const Value& v : k->values)
        if (equalsNoCase(v.name, name))
            return v.kind == kind ? &v : nullptr;
    return nullptr;
}

// The edits of a hive, each telling whether it changed anything.
// Sets the value in the key, which is made with its parents when missing;
// a name already there keeps its first spelling.
bool putValue(Hive& hive, const std::wstring& path, Value value)
{
    Key& k = makeKey(hive, path);
    for (Value& v : k.values)
        if (equalsNoCase(v.name, value.name)) {
            const bool same = v.kind == value.kind && v.text == value.text && v.number == value.number
                              && v.bytes == value.bytes;
            value.name = v.name;
            v = std::move(value);
            return !same;
        }
    k.values.push_back(std::move(value));
    return true;
}

bool eraseValue(Hive& hive, const std::wstring& path, std::wstring_view name)
{
    Key* k = findKey(hive, path);
    if (!k)
        return false;
    const std::size_t before = k->values.size();
    std::erase_if(k->values, [&](const Value& v) { return equalsNoCase(v.name, name); });
    return k->values.size() != before;
}

// The key and every key below it.
bool eraseTree(Hive& hive, const std::wstring& path)
{
    const std::size_t before = hive.keys.size();
    std::erase_if(hive.keys, [&](const Key& k) { return equalsNoCase(k.path, path) || isBelow(k.path, path); });
    return hive.keys.size() != before;
}

bool setValue(const std::string& file, std::wstring_view key, Value value, FileError* why)
{
    const std::wstring path = normalise(key);
    if (path.empty())
        return false;
    std::lock_guard<std::recursive_mutex> lock(changeMutex());
    return changeHive(file, [&](Hive& hive) -> std::optional<bool> {
        putValue(hive, path, value);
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
    const Hive hive = load(file_);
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
    const Hive hive = load(file_);
    for (const Key& k : hive.keys)
        if (equalsNoCase(k.path, path) || isBelow(k.path, path))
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
    const Hive hive = load(file_);
    std::vector<std::wstring> out;
    for (const Key& k : hive.keys) {
        if (!isBelow(k.path, path))
            continue;
        const std::size_t from = path.empty() ? 0 : path.size() + 1;
        const std::size_t end = k.path.find(L'\\', from);
        std::wstring child = k.path.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from);
        bool seen = false;
        for (const auto& c : out)
            seen = seen || equalsNoCase(c, child);
        if (!seen)
            out.push_back(std::move(child));
    }
    return out;
}

std::vector<std::wstring> RegistryStore::valueNames(std::wstring_view key) const
{
    std::vector<std::wstring> out;
    const Hive hive = load(file_);
    if (const Key* k = findKey(hive, normalise(key)))
        for (const Value& v : k->values)
            out.push_back(v.name);
    return out;
}

std::optional<std::wstring> RegistryStore::getString(std::wstring_view key, std::wstring_view name) const
{
    const Hive hive = load(file_);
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
    const Hive hive = load(file_);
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
    const Hive hive = load(file_);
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
        for (const Change& c : changes) {
            const std::wstring path = normalise(c.key);
            if (path.empty())
                continue;
            if (c.kind == Change::Kind::DeleteTree) {
                changed = eraseTree(hive, path) || changed;
                continue;
            }
            if (c.kind == Change::Kind::DeleteValue) {
                changed = eraseValue(hive, path, c.name) || changed;
                continue;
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
        }
        if (!changed)
            return true;
        return std::nullopt;
    }, why);
}

} // namespace platform
