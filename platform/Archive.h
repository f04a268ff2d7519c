#pragma once
// The archive codec of the document file: the byte layout of the framework's
// archive and persistent-object format, reproduced field by field.
//
//   integers      little-endian, 1, 2, 4 or 8 bytes
//   float/double  4/8 bytes IEEE 754, little-endian
//   raw block     the bytes as they are
//   narrow string length, then the bytes (no terminator). Length: one byte when
//                 below 255; else 0xFF and a uint16 when below 0xFFFE; else 0xFF,
//                 uint16 0xFFFF and a uint32.
//   wide string   0xFF and uint16 0xFFFE as a mark, then the length in UTF-16
//                 code units as for a narrow string, then the UTF-16LE units.
//   count         uint16 when below 0xFFFF; else uint16 0xFFFF and a uint32.
//   object        uint16 tag: 0 no object; 0xFFFF a new class follows (uint16
//                 schema, uint16 name length, the name's bytes) and then the
//                 object's record; 0x8000|index an object of an already seen
//                 class (index names the class) and its record; any other value
//                 below 0x7FFF a back-reference to an object already in the
//                 archive; 0x7FFF a uint32 follows with the same meanings for
//                 large indexes (class references then carry 0x80000000).
//                 Classes and objects share one index sequence starting at 1,
//                 in order of first appearance.
//   object array  count, then one object per element.
//
// Use in a class's Serialize:
//
//   void Serialize(platform::Archive& ar) override {
//       if (ar.isStoring()) ar << selected << x << name;
//       else                ar >> selected >> x >> name;
//       ar.objectArray(glyphs);            // std::vector<std::unique_ptr<CFontTecken>>
//   }
//
// or, one line for both directions: ar.io(selected).io(x).io(name);
// The operators take exactly the fixed-width types (int32_t, uint32_t, int16_t,
// uint16_t, uint8_t, int8_t, double, float, std::string (narrow string form),
// std::wstring (wide string form)); an `int` is int32_t here. Texts in
// std::string are Windows-1252 bytes, written as they are.
//
// Loading is bounds-checked: every read past the end, every malformed tag, an
// unknown class name, a schema other than the registered one, a class that is
// not the expected type, or a nesting deeper than kMaxObjectDepth throws
// platform::ArchiveError and never reads out of range.

#include "platform/FileRead.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

class Archive;

// A broken, truncated or unreadable archive (or a file that cannot be written).
class ArchiveError : public std::runtime_error {
public:
    // Format: the bytes are no archive of the expected classes; the others:
    // the file itself failed (error holds its errno, 0 when none is known).
    enum class Kind { Format, Open, Read, Create, Write };
    using std::runtime_error::runtime_error;
    ArchiveError(Kind kind, const std::string& path, int error);
    // A file the reader refused or could not read (Open or Read).
    ArchiveError(const std::string& path, const FileError& why);
    Kind kind() const { return kind_; }
    // Why an Open or Read failed, as the file reader tells it.
    const FileError& readError() const { return readError_; }
    const std::string& path() const { return path_; }
    int error() const { return error_; }

private:
    Kind kind_ = Kind::Format;
    std::string path_;
    int error_ = 0;
    FileError readError_;
};

// Base of every object stored with a class tag (the framework's CObject).
class Persistent {
public:
    virtual ~Persistent() = default;
    // The class name stored in the archive ("TextMaterial", "CFontLines", ...).
    virtual const char* className() const = 0;
    // Writes or reads the object's own record (the class tag is the archive's).
    virtual void Serialize(Archive& ar) = 0;
};

// Creatable classes by name, with their schema (the framework's run-time
// classes with dynamic creation). Registration is explicit and idempotent;
// registering a name again replaces its entry.
class ClassRegistry {
public:
    using Factory = std::function<std::unique_ptr<Persistent>()>;

    static void add(const std::string& name, Factory factory, uint16_t schema = 1);
    template <class T>
    static void add(const std::string& name, uint16_t schema = 1)
    {
        add(name, [] { return std::unique_ptr<Persistent>(new T()); }, schema);
    }
    static bool contains(const std::string& name);
    // Schema of a registered class; throws ArchiveError for an unknown one.
    static uint16_t schemaOf(const std::string& name);
    // A new default-constructed object; throws ArchiveError for an unknown name.
    static std::unique_ptr<Persistent> create(const std::string& name);
    // The factory of a registered class; throws ArchiveError for an unknown name.
    static Factory factoryOf(const std::string& name);
};

// Registers T under a name at static-initialisation time:
//   static platform::RegisterClass<StdText> registerStdText("StdText");
// Only where the object file is sure to be linked (a program's or test's own
// file): a static library drops an object file nobody names, registration and all.
template <class T>
struct RegisterClass {
    explicit RegisterClass(const char* name, uint16_t schema = 1) { ClassRegistry::add<T>(name, schema); }
};

class Archive {
public:
    enum class Mode { Store, Load };
    static constexpr int kMaxObjectDepth = 64;
    static constexpr size_t kMaxClassNameLength = 63;

    // An empty storing archive in memory.
    static Archive forStoring();
    // A storing archive that writes its bytes as it goes into a temporary
    // file beside path (UTF-8); commit() puts it in the file's place. Given
    // up without commit (an error, an exception), the file stays as it was.
    // Synced: see saveToFile.
    static Archive forStoringTo(const std::string& path, bool synced = true);
    // A storing archive that hands its bytes on as it goes, in pieces of
    // about a megabyte (the last at commit).
    static Archive forStoringInPieces(std::function<void(std::vector<uint8_t>)> take);
    // A loading archive over a copy of the bytes.
    static Archive forLoading(std::vector<uint8_t> bytes);
    static Archive forLoading(std::string_view bytes);
    // A loading archive over the whole file (path UTF-8) of at most maxBytes;
    // ArchiveError when it cannot be read.
    static Archive fromFile(const std::string& path, size_t maxBytes = kMaxFileBytes);
    // The bound of an archive file: far beyond any document of this program,
    // far below what the memory of a machine that runs it holds.
    static constexpr size_t kMaxFileBytes = size_t{1} << 30;

    Archive(Archive&&) noexcept;
    Archive& operator=(Archive&&) noexcept;
    ~Archive();

    bool isStoring() const { return mode_ == Mode::Store; }
    bool isLoading() const { return mode_ == Mode::Load; }

    // Storing in memory: the bytes written so far. Loading: the whole input.
    const std::vector<uint8_t>& bytes() const
    {
        if (isStoring())
            data_.resize(used_); // the room kept ahead of the writes goes
        return data_;
    }
    // The bytes (as bytes() gives them), moved out of the archive.
    std::vector<uint8_t> takeBytes()
    {
        bytes();
        return std::move(data_);
    }
    // Storing: the number of bytes written so far (into the file as well).
    size_t size() const;
    // Storing: room for that many bytes in all, so that a store of about the
    // size expected grows its buffer once.
    void reserve(size_t size);
    // Storing: writes the bytes to the file (path UTF-8) through a temporary
    // file in the same folder that replaces the old file only when complete;
    // ArchiveError on failure. Synced: on the disk before the rename (a file
    // the user keeps); scratch files (undo snapshots) need not wait for that.
    void saveToFile(const std::string& path, bool synced = true) const;
    // The same for bytes of an archive made before (a file as it was read).
    static void writeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool synced);
    // Storing into a file (forStoringTo): writes what is left and replaces
    // the file; ArchiveError on failure, the file then as it was.
    void commit();

    // Loading: the read position and what is left.
    size_t position() const { return pos_; }
    size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }

    // A value that records may consult while loading (the document's file
    // version, for instance); the archive itself never reads it.
    int version = 0;
    // Set by the record that fixed `version` for this archive (the first
    // record of a document), so that later records leave it alone.
    bool versionFixed = false;
    // An opaque pointer to the owner of the archive (the document), for
    // records that need it; not owned, never dereferenced here.
    void* context = nullptr;

    // ---- plain values -----------------------------------------------------
    void writeUInt8(uint8_t v);
    void writeInt8(int8_t v) { writeUInt8(static_cast<uint8_t>(v)); }
    void writeUInt16(uint16_t v);
    void writeInt16(int16_t v) { writeUInt16(static_cast<uint16_t>(v)); }
    void writeUInt32(uint32_t v);
    void writeInt32(int32_t v) { writeUInt32(static_cast<uint32_t>(v)); }
    void writeUInt64(uint64_t v);
    void writeInt64(int64_t v) { writeUInt64(static_cast<uint64_t>(v)); }
    void writeFloat(float v);
    void writeDouble(double v);
    void writeBytes(const void* data, size_t size);

    uint8_t readUInt8();
    int8_t readInt8() { return static_cast<int8_t>(readUInt8()); }
    uint16_t readUInt16();
    int16_t readInt16() { return static_cast<int16_t>(readUInt16()); }
    uint32_t readUInt32();
    int32_t readInt32() { return static_cast<int32_t>(readUInt32()); }
    uint64_t readUInt64();
    int64_t readInt64() { return static_cast<int64_t>(readUInt64()); }
    float readFloat();
    double readDouble();
    // Reads exactly size bytes (a raw block such as a 16-byte rectangle).
    void readBytes(void* data, size_t size);
    // Writes or reads a raw block depending on the direction.
    void block(void* data, size_t size)
    {
        if (isStoring())
            writeBytes(data, size);
        else
            readBytes(data, size);
    }

    // ---- strings ----------------------------------------------------------
    // Narrow string form; the bytes as they are (Windows-1252 text).
    void writeString(std::string_view text);
    // Wide string form; characters above U+FFFF become surrogate pairs.
    void writeWString(std::wstring_view text);
    // Reads either form: a narrow string as it is, a wide one converted to
    // Windows-1252 ('?' for what the code page cannot hold).
    std::string readString();
    // Reads either form: a wide string (surrogate pairs joined), a narrow one
    // converted from Windows-1252.
    std::wstring readWString();

    // ---- counts -----------------------------------------------------------
    void writeCount(uint32_t count);
    uint32_t readCount();

    // ---- objects ----------------------------------------------------------
    // Writes an object reference with its class tag and record; null writes 0;
    // an object already written becomes a back-reference.
    void writeObject(Persistent* object);
    // Reads an object reference: null for tag 0, else a new object of the
    // stored class filled by its Serialize. A back-reference throws (every
    // object read here has exactly one owner).
    std::unique_ptr<Persistent> readObject();
    // As readObject, and the object must be a T (ArchiveError otherwise).
    template <class T>
    std::unique_ptr<T> readObjectAs()
    {
        std::unique_ptr<Persistent> p = readObject();
        if (!p)
            return nullptr;
        T* t = dynamic_cast<T*>(p.get());
        if (!t)
            throw ArchiveError(std::string("archive: unexpected class \"") + p->className() + "\"");
        p.release();
        return std::unique_ptr<T>(t);
    }

    // Values kept in place (a glyph's strokes) that are stored as objects:
    // the same bytes as objects of their class that nothing refers to twice,
    // without the bookkeeping for back-references. The value's own record
    // holds no objects.
    //   Storing: the tag of a new object of the class (with the class record
    //   the first time the class appears); the caller writes the record.
    void writeNewObjectTag(const char* className);
    //   Loading: reads an object tag; false for a null reference; throws
    //   unless it is a new object of that class. The caller reads the record.
    bool readNewObjectTag(std::string_view className);
    // An object array of such values; null elements are skipped on loading.
    // T has className() and Serialize(Archive&), which does not change the
    // value when storing.
    template <class T>
    void writeValueArray(const std::vector<T>& items)
    {
        writeCount(static_cast<uint32_t>(items.size()));
        for (const T& item : items) {
            writeNewObjectTag(item.className());
            const_cast<T&>(item).Serialize(*this);
        }
    }
    // The stored bytes of a value array of objects of a class already seen,
    // kept by the array's owner while the array does not change: an archive
    // whose index for that class is the one they were made with writes them
    // as they are.
    struct StoredRun {
        uint32_t classIndex = 0;
        std::vector<uint8_t> bytes;
    };
    // As writeValueArray; run, when given, keeps the bytes of the elements
    // for the next archive (the owner empties it when the array changes).
    template <class T>
    void writeValueArray(const std::vector<T>& items, StoredRun* run)
    {
        const auto known = items.empty() || !run ? storedClasses_.end() : storedClasses_.find(items.front().className());
        if (known == storedClasses_.end()) {
            writeValueArray(items);
            return;
        }
        writeCount(static_cast<uint32_t>(items.size()));
        if (run->classIndex != known->second || run->bytes.empty()) {
            Archive elements = forStoring();
            for (const T& item : items) {
                elements.writeIndexTag(known->second, true);
                const_cast<T&>(item).Serialize(elements);
            }
            run->bytes = elements.takeBytes();
            run->classIndex = known->second;
        }
        writeBytes(run->bytes.data(), run->bytes.size());
        nextIndex_ += static_cast<uint32_t>(items.size()); // each element's own index
    }
    // Replaces the contents of items (on error items keeps its old contents).
    // minRecordSize: the bytes of one element's record at least, so that a
    // count the file cannot hold reserves no memory for it.
    template <class T>
    void readValueArray(std::vector<T>& items, size_t minRecordSize)
    {
        const uint32_t n = readCount();
        requireAvailable(static_cast<uint64_t>(n) * 2u); // every element is at least a tag
        std::vector<T> loaded;
        loaded.reserve(std::min<size_t>(n, remaining() / (2u + minRecordSize)));
        for (uint32_t i = 0; i < n; ++i) {
            T value;
            if (readNewObjectTag(value.className())) {
                value.Serialize(*this);
                loaded.push_back(std::move(value));
            }
        }
        items.swap(loaded);
    }

    // Object array (or list): count, then one object reference per element.
    template <class T>
    void writeObjectArray(const std::vector<std::unique_ptr<T>>& items)
    {
        writeCount(static_cast<uint32_t>(items.size()));
        for (const auto& item : items)
            writeObject(item.get());
    }
    // Replaces the contents of items (the old elements are deleted once the
    // whole array has been read; on error items keeps its old contents).
    template <class T>
    void readObjectArray(std::vector<std::unique_ptr<T>>& items)
    {
        uint32_t n = readCount();
        requireAvailable(static_cast<uint64_t>(n) * 2u); // every element is at least a tag
        std::vector<std::unique_ptr<T>> loaded;
        loaded.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            loaded.push_back(readObjectAs<T>());
        items.swap(loaded);
    }
    // Either direction.
    template <class T>
    void objectArray(std::vector<std::unique_ptr<T>>& items)
    {
        if (isStoring())
            writeObjectArray(items);
        else
            readObjectArray(items);
    }

    // ---- operators --------------------------------------------------------
    Archive& operator<<(uint8_t v) { writeUInt8(v); return *this; }
    Archive& operator<<(int8_t v) { writeInt8(v); return *this; }
    Archive& operator<<(uint16_t v) { writeUInt16(v); return *this; }
    Archive& operator<<(int16_t v) { writeInt16(v); return *this; }
    Archive& operator<<(uint32_t v) { writeUInt32(v); return *this; }
    Archive& operator<<(int32_t v) { writeInt32(v); return *this; }
    Archive& operator<<(float v) { writeFloat(v); return *this; }
    Archive& operator<<(double v) { writeDouble(v); return *this; }
    Archive& operator<<(const std::string& v) { writeString(v); return *this; }
    Archive& operator<<(const std::wstring& v) { writeWString(v); return *this; }
    Archive& operator<<(const char*) = delete;   // say std::string or writeString
    Archive& operator<<(bool) = delete;          // the files hold int32 flags

    Archive& operator>>(uint8_t& v) { v = readUInt8(); return *this; }
    Archive& operator>>(int8_t& v) { v = readInt8(); return *this; }
    Archive& operator>>(uint16_t& v) { v = readUInt16(); return *this; }
    Archive& operator>>(int16_t& v) { v = readInt16(); return *this; }
    Archive& operator>>(uint32_t& v) { v = readUInt32(); return *this; }
    Archive& operator>>(int32_t& v) { v = readInt32(); return *this; }
    Archive& operator>>(float& v) { v = readFloat(); return *this; }
    Archive& operator>>(double& v) { v = readDouble(); return *this; }
    Archive& operator>>(std::string& v) { v = readString(); return *this; }
    Archive& operator>>(std::wstring& v) { v = readWString(); return *this; }

    // Writes or reads the value depending on the direction.
    template <class T>
    Archive& io(T& v)
    {
        if (isStoring())
            *this << v;
        else
            *this >> v;
        return *this;
    }

    // Loading: throws ArchiveError unless n more bytes are there.
    void requireAvailable(uint64_t n) const;
    // Loading: throws ArchiveError when a value just read is not a finite
    // number (a position, size or scale no output can take).
    void requireFinite(std::initializer_list<double> values) const;
    // Loading: throws ArchiveError unless each value is one a number field
    // can show as it is (cFitsNumberField): a size, position or parameter
    // that a pane would show as another number.
    void requireFieldNumbers(std::initializer_list<double> values) const;

private:
    explicit Archive(Mode mode);
    [[noreturn]] void fail(const std::string& what) const;
    const uint8_t* take(size_t n);
    void writeLength(uint64_t length);
    uint32_t readLength(bool& wide);
    void writeIndexTag(uint32_t index, bool classReference);
    void writeClassTag(const char* name);
    template <size_t N>
    void writeLittleEndian(uint64_t v);
    // Storing: n bytes to write into at the end; a full piece of a file
    // archive goes out after they are written (flushIfFull).
    uint8_t* room(size_t n)
    {
        if (mode_ != Mode::Store || data_.size() - used_ < n)
            makeRoom(n);
        uint8_t* at = data_.data() + used_;
        used_ += n;
        return at;
    }
    void makeRoom(size_t n);
    void flushIfFull()
    {
        if (used_ >= flushAt_)
            flush();
    }
    void flush();
    // Loading: the tag of an object; false for a null reference, else the
    // slot of its class in loadedClasses_ (the object's index is counted).
    bool readTag(uint32_t& slot);

    struct FileSink;
    // Storing into a file: the bytes go out in pieces of this size.
    static constexpr size_t kFileChunk = 1u << 20;

    Mode mode_;
    // Loading: the input. Storing: data_[0, used_) is written, the rest is
    // room kept ahead of the writes.
    mutable std::vector<uint8_t> data_;
    size_t used_ = 0;
    std::unique_ptr<FileSink> sink_;
    size_t flushAt_ = SIZE_MAX;
    size_t pos_ = 0;
    uint32_t nextIndex_ = 1;
    int depth_ = 0;
    // Storing: index of each class name and of each object written.
    std::map<std::string, uint32_t, std::less<>> storedClasses_;
    std::string_view lastClassName_;
    uint32_t lastClassIndex_ = 0;
    const char* lastClassPointer_ = nullptr; // as the class gave it (class names are static texts)
    std::map<const Persistent*, uint32_t> storedObjects_;
    // Loading: index -> slot of its class in loadedClasses_ (kObjectEntry
    // for an object's index), and the classes read with their factories.
    static constexpr uint32_t kObjectEntry = 0xFFFFFFFFu;
    struct LoadedClass {
        std::string name;
        ClassRegistry::Factory factory;
    };
    std::vector<uint32_t> loadedEntries_;
    std::vector<LoadedClass> loadedClasses_;
    uint32_t lastValueSlot_ = kObjectEntry;
};

} // namespace platform
