/*
 * Implements the archive's class registry, its file reading and writing, and the byte layout of
 * values, strings, counts and object tags. A storing archive appends to data_ and keeps room ahead
 * of the writes. One made for a file or for pieces sends out each full chunk through its FileSink
 * and finishes with commit. A loading archive reads through take, which checks the bounds before
 * each read, so a short or malformed input throws ArchiveError. Classes and objects share one
 * index sequence: storing maps names and pointers to indexes, and loading maps each index to a
 * class slot or to kObjectEntry.
 */
#include "platform/Archive.h"

#include "platform/FileRead.h"
#include "platform/ReplacingFile.h"
#include "platform/TextCodec.h"
#include "platform/CNumber.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <mutex>

namespace platform {

namespace {

// A 16-bit tag of zero is a null object reference.
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
// The high bit of a 16-bit tag marks a class reference, and the low 15 bits hold the index.
constexpr uint16_t kClassTag = 0x8000;
// A 16-bit tag of this value is followed by a uint32 tag, used for indexes from 0x7FFF up.
constexpr uint16_t kBigObjectTag = 0x7FFF;
// The high bit of the uint32 tag marks a class reference.
constexpr uint32_t kBigClassTag = 0x80000000u;
// The second word after a 0xFF length byte that marks a wide string. A 16-bit narrow length stays
// below 0xFFFE, so this value never occurs as one.
constexpr uint16_t kWideMark = 0xFFFE;

struct RegistryEntry {
    ClassRegistry::Factory factory;
    uint16_t schema = 1;
};

// Function-local statics are built on first use, so a RegisterClass in another file's static
// initialiser finds them ready whatever the initialisation order.
std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, RegistryEntry>& registry()
{
    static std::map<std::string, RegistryEntry> r;
    return r;
}

// Room for size bytes in all, in large pages where the system gives them: a
// document's bytes are touched once from end to end, and every small page of
// fresh memory costs a fault of its own.
void reserveLarge(std::vector<uint8_t>& bytes, size_t size)
{
    // A buffer that already has the capacity is left alone, and no advice is given for it.
    if (size <= bytes.capacity())
        return;
    bytes.reserve(size);
    constexpr uintptr_t kLargePage = 2u << 20;
    // Below 4 MiB the span may hold at most one aligned large page, so only the reserve is done.
    if (size < 2 * kLargePage)
        return;
    // The start is rounded up and the end rounded down to 2 MiB, so only whole large pages inside
    // the buffer are advised. For example, data at 0x100100000 with 6 MiB capacity gives
    // 0x100200000 to 0x100600000, which is 4 MiB.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(bytes.data()) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(bytes.data()) + bytes.capacity()) & ~(kLargePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // advice only
}

} // namespace

// ---- class registry ---------------------------------------------------------

void ClassRegistry::add(const std::string& name, Factory factory, uint16_t schema)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    // Assignment replaces an existing entry of the same name, so registering again is allowed.
    registry()[name] = RegistryEntry{std::move(factory), schema};
}

bool ClassRegistry::contains(const std::string& name)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    return registry().count(name) != 0;
}

uint16_t ClassRegistry::schemaOf(const std::string& name)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    auto it = registry().find(name);
    if (it == registry().end())
        throw ArchiveError("archive: unknown class \"" + name + "\"");
    return it->second.schema;
}

ClassRegistry::Factory ClassRegistry::factoryOf(const std::string& name)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    auto it = registry().find(name);
    if (it == registry().end())
        throw ArchiveError("archive: unknown class \"" + name + "\"");
    return it->second.factory;
}

std::unique_ptr<Persistent> ClassRegistry::create(const std::string& name)
{
    // factoryOf throws for an unknown name, and a factory that returns null is turned into an
    // error here as well.
    std::unique_ptr<Persistent> object = factoryOf(name)();
    if (!object)
        throw ArchiveError("archive: class \"" + name + "\" cannot be created");
    return object;
}

// ---- errors -----------------------------------------------------------------

namespace {

std::string fileErrorText(ArchiveError::Kind kind, const std::string& path, int error)
{
    // Indexed by Kind in enum order. Format is 0 and gets no verb, because it never describes a
    // file operation.
    static const char* const verbs[] = {"", "open", "read", "create", "write"};
    std::string text = std::string("archive: cannot ") + verbs[static_cast<int>(kind)] + " \"" + path + "\"";
    // An error of 0 means none is known, so no system text is appended.
    if (error != 0)
        text += std::string(": ") + std::strerror(error);
    return text;
}

} // namespace

ArchiveError::ArchiveError(Kind kind, const std::string& path, int error)
    : std::runtime_error(fileErrorText(kind, path, error)), kind_(kind), path_(path), error_(error)
{
    // Only the error number is carried into readError_ here.
    readError_.error = error;
}

// The reader's Open kind maps to Open, and every other reader failure (too large, not regular, a
// link) maps to Read. readError_ then keeps the full reason.
ArchiveError::ArchiveError(const std::string& path, const FileError& why)
    : ArchiveError(why.kind == FileError::Kind::Open ? Kind::Open : Kind::Read, path, why.error)
{
    readError_ = why;
}

// ---- construction -----------------------------------------------------------

// Where an archive goes as it is stored: a temporary file beside its file
// that takes its place at commit, with the archive's messages; or pieces
// handed on to whoever writes them.
struct Archive::FileSink {
    std::string path;
    std::unique_ptr<ReplacingFile> file;
    // Set only by the pieces constructor; there file is null and path is empty.
    std::function<void(std::vector<uint8_t>)> pieces;
    // Passed to the file's commit; it decides whether the commit waits for the data to reach the
    // disk.
    bool synced = true;
    // The bytes handed on so far; Archive::size adds the unflushed tail to this.
    size_t written = 0;

    FileSink(const std::string& target, bool sync)
        : path(target), file(std::make_unique<ReplacingFile>(target)), synced(sync)
    {
        // What stands at the path or on the way to it: told as itself.
        if (const FileError::Kind kind = file->failure().kind;
            kind == FileError::Kind::NotRegular || kind == FileError::Kind::Link || kind == FileError::Kind::NameTooLong)
            throw ArchiveError(path, file->failure());
        // Any other failure to set up the temporary file is a Create error with the file's errno.
        if (!file->ok())
            throw ArchiveError(ArchiveError::Kind::Create, path, file->error());
    }
    explicit FileSink(std::function<void(std::vector<uint8_t>)> to) : pieces(std::move(to)) {}
    // Only reached in the file form, because write takes the pieces path first and commit checks
    // file.
    [[noreturn]] void fail() const
    {
        throw ArchiveError(ArchiveError::Kind::Write, path, file->error());
    }
    void write(const uint8_t* data, size_t size)
    {
        if (pieces)
            pieces(std::vector<uint8_t>(data, data + size));
        else if (!file->write(std::string_view(reinterpret_cast<const char*>(data), size)))
            fail();
        // Counted after the piece is handed on or the file write succeeds; a failed write throws
        // before this line.
        written += size;
    }
    void commit()
    {
        // In the pieces form there is no file, and the last piece has already gone out through
        // Archive::commit's flush.
        if (file && !file->commit(synced))
            fail();
    }
};

Archive::Archive(Mode mode) : mode_(mode) {}
Archive::Archive(Archive&&) noexcept = default;
Archive& Archive::operator=(Archive&&) noexcept = default;
// Defined here, where FileSink is complete, because destroying a unique_ptr needs the full type.
Archive::~Archive() = default;

Archive Archive::forStoring()
{
    return Archive(Mode::Store);
}

// The read position starts at 0, and the indexes start empty.
Archive Archive::forLoading(std::vector<uint8_t> bytes)
{
    Archive ar(Mode::Load);
    ar.data_ = std::move(bytes);
    return ar;
}

Archive Archive::forLoading(std::string_view bytes)
{
    return forLoading(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

Archive Archive::fromFile(const std::string& path, size_t maxBytes)
{
    FileError why;
    // On failure, why holds the reader's reason, which is passed on whole.
    std::FILE* f = openRegularFileStream(path, &why);
    if (!f)
        throw ArchiveError(path, why);
    // Read in one piece when the size is known, then on to the real end.
    std::vector<uint8_t> bytes;
    struct stat st {};
    bool tooLarge = false;
    // The stated size is only a first guess. When fstat fails or reports 0, as for pipes and some
    // special files, bytes starts empty and the loop grows it.
    if (::fstat(::fileno(f), &st) == 0 && st.st_size > 0) {
        // A stated size above maxBytes fails before anything is read.
        tooLarge = static_cast<uintmax_t>(st.st_size) > maxBytes;
        if (!tooLarge) {
            reserveLarge(bytes, static_cast<size_t>(st.st_size));
            bytes.resize(static_cast<size_t>(st.st_size));
        }
    }
    size_t filled = 0;
    while (!tooLarge) {
        // Reading into a stack probe first means the vector grows only when more data really
        // follows. A file of exactly its stated size reaches its end here without reallocating.
        if (filled == bytes.size()) {
            // Full: look for more before the buffer grows (and moves).
            uint8_t probe[4096];
            const size_t n = std::fread(probe, 1, sizeof probe, f);
            if (n == 0)
                break;
            // filled never exceeds bytes.size(), which is capped at maxBytes, so this subtraction
            // cannot wrap.
            if (n > maxBytes - filled) {
                tooLarge = true;
                break;
            }
            // Doubles with a 64 KiB floor, capped at maxBytes; for example, empty becomes 64 KiB
            // and a full 64 KiB becomes 128 KiB. The new size holds filled + n, since the check
            // above keeps maxBytes at least that large.
            bytes.resize(std::min(std::max<size_t>(bytes.size() * 2, 64 * 1024), maxBytes));
            std::memcpy(bytes.data() + filled, probe, n);
            filled += n;
        }
        const size_t n = std::fread(bytes.data() + filled, 1, bytes.size() - filled, f);
        filled += n;
        // fread returns 0 both at the end and on error; ferror below tells the two apart.
        if (n == 0)
            break;
    }
    bytes.resize(filled);
    // The error flag must be read before fclose releases the stream.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    // Too large takes precedence over a read error.
    if (tooLarge)
        throw ArchiveError(path, FileError{FileError::Kind::TooLarge, 0, maxBytes, {}});
    if (failed)
        throw ArchiveError(ArchiveError::Kind::Read, path, 0);
    return forLoading(std::move(bytes));
}

void Archive::reserve(size_t size)
{
    // Only an in-memory storing archive reserves. Cutting the size to used_ lets makeRoom later
    // grow within the reserved capacity instead of past it.
    if (isStoring() && !sink_) {
        data_.resize(used_);
        reserveLarge(data_, size);
    }
}

Archive Archive::forStoringTo(const std::string& path, bool synced)
{
    Archive ar(Mode::Store);
    ar.sink_ = std::make_unique<FileSink>(path, synced);
    ar.flushAt_ = kFileChunk;
    // The 64 KiB past the chunk lets the write that crosses flushAt_ land without growing; a
    // larger write grows through makeRoom.
    ar.data_.resize(kFileChunk + 64 * 1024);
    return ar;
}

Archive Archive::forStoringInPieces(std::function<void(std::vector<uint8_t>)> take)
{
    Archive ar(Mode::Store);
    ar.sink_ = std::make_unique<FileSink>(std::move(take));
    ar.flushAt_ = kFileChunk;
    ar.data_.resize(kFileChunk + 64 * 1024);
    return ar;
}

void Archive::flush()
{
    if (!sink_)
        return;
    sink_->write(data_.data(), used_);
    // The buffer keeps its size, so the next chunk is written into the same memory.
    used_ = 0;
}

void Archive::commit()
{
    if (!sink_)
        throw ArchiveError("archive: commit on an archive without a file");
    flush();
    // The sink is moved out and flushAt_ is raised before its commit, so the archive no longer
    // flushes into it even if the commit throws; later writes only collect in memory.
    std::unique_ptr<FileSink> sink = std::move(sink_);
    flushAt_ = SIZE_MAX;
    sink->commit();
}

size_t Archive::size() const
{
    return (sink_ ? sink_->written : 0) + used_;
}

void Archive::saveToFile(const std::string& path, bool synced) const
{
    // A file or pieces archive holds only its unflushed tail in data_, so saving from it would
    // lose the bytes already sent.
    if (!isStoring() || sink_)
        throw ArchiveError("archive: saveToFile on an archive that is not stored in memory");
    writeFile(path, bytes(), synced);
}

void Archive::writeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool synced)
{
    FileSink sink(path, synced);
    sink.write(bytes.data(), bytes.size());
    sink.commit();
}

// ---- low level --------------------------------------------------------------

void Archive::fail(const std::string& what) const
{
    // pos_ is the read position, so a load error names the byte where it was found.
    throw ArchiveError("archive: " + what + " (at byte " + std::to_string(pos_) + ")");
}

void Archive::requireFinite(std::initializer_list<double> values) const
{
    // A storing archive skips the check; the values it writes are taken as given.
    if (!isLoading())
        return;
    for (double v : values)
        if (!std::isfinite(v))
            fail("a value that is not a finite number");
}

void Archive::requireFieldNumbers(std::initializer_list<double> values) const
{
    if (!isLoading())
        return;
    for (double v : values)
        if (!cFitsNumberField(v))
            fail("a value that no field can show");
}

void Archive::requireAvailable(uint64_t n) const
{
    // pos_ never passes data_.size(), so the subtraction cannot wrap. n is 64-bit, so a count
    // times 2 from the callers cannot wrap either.
    if (n > data_.size() - pos_)
        fail("unexpected end of file");
}

// The pointer is into data_ and stays valid while data_ is unchanged; a loading archive never
// resizes it.
const uint8_t* Archive::take(size_t n)
{
    if (!isLoading())
        throw ArchiveError("archive: read from a storing archive");
    requireAvailable(n);
    const uint8_t* p = data_.data() + pos_;
    pos_ += n;
    return p;
}

// Also reached from room() on a loading archive, only to throw.
void Archive::makeRoom(size_t n)
{
    if (!isStoring())
        throw ArchiveError("archive: write to a loading archive");
    if (data_.size() - used_ >= n)
        return;
    // Grows to at least used_ + n, at least double and at least 4096 bytes. For example, size 4096
    // with used_ 4000 and n 200 gives max(4200, 8192, 4096) = 8192.
    size_t size = std::max({used_ + n, data_.size() * 2, size_t{4096}});
    // Room reserved before is used up before the buffer moves.
    if (data_.capacity() >= used_ + n)
        size = std::min(size, data_.capacity());
    data_.resize(size);
}

void Archive::writeBytes(const void* data, size_t size)
{
    // room(0) still runs, so writing to a loading archive throws even for an empty block.
    if (size == 0) {
        room(0);
        return;
    }
    // A block larger than a chunk lands whole and then goes out as one piece.
    std::memcpy(room(size), data, size);
    flushIfFull();
}

void Archive::readBytes(void* data, size_t size)
{
    // take runs even for 0 bytes, to check the mode; the copy is skipped because data may then be
    // null.
    const uint8_t* p = take(size);
    if (size)
        std::memcpy(data, p, size);
}

template <size_t N>
void Archive::writeLittleEndian(uint64_t v)
{
    // Byte i holds bits 8i to 8i+7; for example, 0x1234 in 2 bytes is written as 34 12.
    uint8_t* p = room(N);
    for (size_t i = 0; i < N; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    flushIfFull();
}

void Archive::writeUInt8(uint8_t v)
{
    writeLittleEndian<1>(v);
}

void Archive::writeUInt16(uint16_t v)
{
    writeLittleEndian<2>(v);
}

void Archive::writeUInt32(uint32_t v)
{
    writeLittleEndian<4>(v);
}

void Archive::writeUInt64(uint64_t v)
{
    writeLittleEndian<8>(v);
}

void Archive::writeFloat(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    writeUInt32(bits);
}

void Archive::writeDouble(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    writeUInt64(bits);
}

uint8_t Archive::readUInt8()
{
    return *take(1);
}

uint16_t Archive::readUInt16()
{
    const uint8_t* b = take(2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t Archive::readUInt32()
{
    const uint8_t* b = take(4);
    uint32_t v = 0;
    // Builds the value from the last byte down; for example, bytes 78 56 34 12 give 0x12345678.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

uint64_t Archive::readUInt64()
{
    const uint8_t* b = take(8);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

float Archive::readFloat()
{
    uint32_t bits = readUInt32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

double Archive::readDouble()
{
    uint64_t bits = readUInt64();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// ---- strings ----------------------------------------------------------------

void Archive::writeLength(uint64_t length)
{
    // For example, 300 is written as FF 2C 01, and 0xFFFE is written as FF FF FF FE FF 00 00,
    // because as a uint16 it would read as the wide mark.
    if (length < 0xFF) {
        writeUInt8(static_cast<uint8_t>(length));
    } else if (length < 0xFFFE) {
        writeUInt8(0xFF);
        writeUInt16(static_cast<uint16_t>(length));
    } else {
        // A length of 0xFFFFFFFF or more has no form here and throws.
        if (length >= 0xFFFFFFFFu)
            throw ArchiveError("archive: string too long");
        writeUInt8(0xFF);
        writeUInt16(0xFFFF);
        writeUInt32(static_cast<uint32_t>(length));
    }
}

// Reads a length prefix; a wide mark in front sets wide and is followed by the
// length of the wide string.
uint32_t Archive::readLength(bool& wide)
{
    // For example, FF FE FF 05 reads as wide with length 5.
    wide = false;
    uint8_t b = readUInt8();
    if (b < 0xFF)
        return b;
    uint16_t w = readUInt16();
    if (w == kWideMark) {
        wide = true;
        b = readUInt8();
        if (b < 0xFF)
            return b;
        w = readUInt16();
        // A second wide mark after the first is rejected, not read as another level.
        if (w == kWideMark)
            fail("malformed string length");
    }
    // 0xFFFF after the 0xFF byte announces a uint32 length.
    if (w < 0xFFFF)
        return w;
    return readUInt32();
}

void Archive::writeString(std::string_view text)
{
    writeLength(text.size());
    writeBytes(text.data(), text.size());
}

void Archive::writeWString(std::wstring_view text)
{
    std::vector<uint16_t> units;
    units.reserve(text.size());
    // For example, U+1F600 minus 0x10000 is 0xF600, which gives D83D and DE00. Values above
    // U+10FFFF become U+FFFD, and the rest are written as one unit.
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        if (c > 0xFFFF && c <= 0x10FFFF) {
            c -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
        } else if (c > 0x10FFFF) {
            units.push_back(0xFFFD);
        } else {
            units.push_back(static_cast<uint16_t>(c));
        }
    }
    // The mark comes first, then the length counted in UTF-16 units after splitting, not in
    // characters.
    writeUInt8(0xFF);
    writeUInt16(kWideMark);
    writeLength(units.size());
    for (uint16_t u : units)
        writeUInt16(u);
}

namespace {

// p holds 2 * count bytes. A high surrogate followed by a low one is joined; for example, D83D
// DE00 gives 0x1F600.
std::wstring unitsToWide(const uint8_t* p, uint32_t count)
{
    std::wstring out;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t u = p[2 * i] | (p[2 * i + 1] << 8);
        // The i + 1 < count test keeps the look at the next unit inside the buffer.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < count) {
            uint32_t lo = p[2 * i + 2] | (p[2 * i + 3] << 8);
            if (lo >= 0xDC00 && lo < 0xE000) {
                out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00)));
                ++i;
                continue;
            }
        }
        out.push_back(static_cast<wchar_t>(u)); // a lone surrogate stays as it is
    }
    return out;
}

} // namespace

std::string Archive::readString()
{
    bool wide;
    uint32_t length = readLength(wide);
    if (wide) {
        // Checked in 64 bits before take, which receives the size_t product of up to 8 GB.
        requireAvailable(static_cast<uint64_t>(length) * 2);
        return wideToCp1252(unitsToWide(take(static_cast<size_t>(length) * 2), length));
    }
    const uint8_t* p = take(length);
    return std::string(reinterpret_cast<const char*>(p), length);
}

std::wstring Archive::readWString()
{
    bool wide;
    uint32_t length = readLength(wide);
    if (!wide) {
        const uint8_t* p = take(length);
        return cp1252ToWide(std::string_view(reinterpret_cast<const char*>(p), length));
    }
    requireAvailable(static_cast<uint64_t>(length) * 2);
    return unitsToWide(take(static_cast<size_t>(length) * 2), length);
}

// ---- counts -----------------------------------------------------------------

void Archive::writeCount(uint32_t count)
{
    // For example, 70000 is written as FF FF 70 11 01 00.
    if (count < 0xFFFF) {
        writeUInt16(static_cast<uint16_t>(count));
    } else {
        writeUInt16(0xFFFF);
        writeUInt32(count);
    }
}

uint32_t Archive::readCount()
{
    uint16_t w = readUInt16();
    if (w != 0xFFFF)
        return w;
    return readUInt32();
}

// ---- objects ----------------------------------------------------------------

void Archive::writeIndexTag(uint32_t index, bool classReference)
{
    // For example, class index 3 is written as 0x8003, and object index 3 as 0x0003.
    if (index < kBigObjectTag) {
        writeUInt16(static_cast<uint16_t>(classReference ? (kClassTag | index) : index));
    } else {
        // The index must stay below 2^31 so that the class bit stays free.
        if (index >= kBigClassTag)
            throw ArchiveError("archive: too many objects");
        writeUInt16(kBigObjectTag);
        writeUInt32(classReference ? (kBigClassTag | index) : index);
    }
}

void Archive::writeClassTag(const char* name)
{
    // Runs of objects of one class are the rule: the class written last is
    // looked at first.
    if (lastClassIndex_ != 0 && (name == lastClassPointer_ || lastClassName_ == name)) {
        writeIndexTag(lastClassIndex_, true);
        lastClassPointer_ = name;
    } else if (auto cls = storedClasses_.find(name); cls != storedClasses_.end()) {
        writeIndexTag(cls->second, true);
        // The view points into the map's key, which std::map keeps at a fixed address.
        lastClassName_ = cls->first;
        lastClassIndex_ = cls->second;
        lastClassPointer_ = name;
    } else {
        const size_t length = std::strlen(name);
        if (length > kMaxClassNameLength)
            throw ArchiveError(std::string("archive: class name too long: ") + name);
        writeUInt16(kNewClassTag);
        // schemaOf throws for an unregistered name, so storing an object of such a class fails
        // here.
        writeUInt16(ClassRegistry::schemaOf(name));
        writeUInt16(static_cast<uint16_t>(length));
        writeBytes(name, length);
        // The class takes the next index; writeObject then gives the object the one after it.
        lastClassIndex_ = nextIndex_++;
        lastClassName_ = storedClasses_.emplace(name, lastClassIndex_).first->first;
        lastClassPointer_ = name;
    }
}

void Archive::writeObject(Persistent* object)
{
    if (!isStoring())
        throw ArchiveError("archive: write to a loading archive");
    if (!object) {
        writeUInt16(kNullTag);
        return;
    }
    // The lower bound serves both as the lookup and as the insertion hint below.
    const auto seen = storedObjects_.lower_bound(object);
    if (seen != storedObjects_.end() && seen->first == object) {
        writeIndexTag(seen->second, false);
        return;
    }
    writeClassTag(object->className());
    // The index is given before Serialize, so a path back to this object is written as a
    // back-reference instead of recursing.
    storedObjects_.emplace_hint(seen, object, nextIndex_++);
    // The depth is undone on every exit, including exceptions from Serialize.
    if (++depth_ > kMaxObjectDepth) {
        --depth_;
        throw ArchiveError("archive: objects nested too deeply");
    }
    try {
        object->Serialize(*this);
    } catch (...) {
        --depth_;
        throw;
    }
    --depth_;
}

void Archive::writeNewObjectTag(const char* className)
{
    if (!isStoring())
        throw ArchiveError("archive: write to a loading archive");
    writeClassTag(className);
    // Counted so the writer's indexes keep in step with readTag, which records one index per
    // object.
    ++nextIndex_; // the object's own index, which nothing will refer to
}

bool Archive::readTag(uint32_t& slot)
{
    if (!isLoading())
        throw ArchiveError("archive: read from a storing archive");
    // Filled lazily on the first tag. Index 0 stands for null and is never a valid reference.
    if (loadedEntries_.empty())
        loadedEntries_.push_back(kObjectEntry); // index 0 is the null object

    uint32_t tag = readUInt16();
    bool classReference;
    if (tag == kNullTag)
        return false;
    if (tag == kNewClassTag) {
        uint16_t schema = readUInt16();
        uint16_t length = readUInt16();
        if (length == 0 || length > kMaxClassNameLength)
            fail("bad class name length " + std::to_string(length));
        const uint8_t* p = take(length);
        std::string className(reinterpret_cast<const char*>(p), length);
        // The class is checked before its schema and factory are looked up, so an unknown name
        // gets its own message.
        if (!ClassRegistry::contains(className))
            fail("unknown class \"" + className + "\"");
        if (schema != ClassRegistry::schemaOf(className))
            fail("class \"" + className + "\" has schema " + std::to_string(schema) + ", expected " +
                 std::to_string(ClassRegistry::schemaOf(className)));
        ClassRegistry::Factory factory = ClassRegistry::factoryOf(className);
        slot = static_cast<uint32_t>(loadedClasses_.size());
        loadedClasses_.push_back(LoadedClass{std::move(className), std::move(factory)});
        loadedEntries_.push_back(slot);
    } else {
        if (tag == kBigObjectTag) {
            tag = readUInt32();
            classReference = (tag & kBigClassTag) != 0;
            tag &= ~kBigClassTag;
        } else {
            classReference = (tag & kClassTag) != 0;
            tag &= ~static_cast<uint32_t>(kClassTag);
        }
        // Index 0 and indexes not yet seen are rejected.
        if (tag == 0 || tag >= loadedEntries_.size())
            fail("reference to unknown index " + std::to_string(tag));
        slot = loadedEntries_[tag];
        // Every object reference throws: one that names a class index is malformed, and one that
        // names an object is a second owner.
        if (!classReference) {
            if (slot != kObjectEntry)
                fail("object reference names a class");
            fail("object stored twice (back-reference to index " + std::to_string(tag) + ")");
        }
        if (slot == kObjectEntry)
            fail("class reference names an object");
    }
    // Every non-null tag ends with one index for the object itself, matching nextIndex_++ on the
    // storing side.
    loadedEntries_.push_back(kObjectEntry); // the object's own index
    return true;
}

std::unique_ptr<Persistent> Archive::readObject()
{
    uint32_t slot = 0;
    if (!readTag(slot))
        return nullptr;
    // cls is used only before Serialize, which may append to loadedClasses_ and move its elements.
    const LoadedClass& cls = loadedClasses_[slot];
    std::unique_ptr<Persistent> object = cls.factory();
    if (!object)
        throw ArchiveError("archive: class \"" + cls.name + "\" cannot be created");
    // The depth is checked before it is raised, so at most kMaxObjectDepth records are open at
    // once.
    if (depth_ >= kMaxObjectDepth)
        fail("objects nested too deeply");
    ++depth_;
    try {
        object->Serialize(*this);
    } catch (...) {
        --depth_;
        throw;
    }
    --depth_;
    return object;
}

bool Archive::readNewObjectTag(std::string_view className)
{
    uint32_t slot = 0;
    if (!readTag(slot))
        return false;
    // lastValueSlot_ remembers the slot last matched, so a run of elements of one class skips the
    // name compare.
    if (slot != lastValueSlot_) {
        if (loadedClasses_[slot].name != className)
            throw ArchiveError("archive: unexpected class \"" + loadedClasses_[slot].name + "\"");
        lastValueSlot_ = slot;
    }
    return true;
}

} // namespace platform
