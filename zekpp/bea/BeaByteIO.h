#pragma once
// Little-endian field encoding for the machining file.
//
// Writing: BeaFileOutput collects whole records in one large block and hands the block to the
// file when it is full; a BeaFieldWriter stores the fields of one record into room the block
// has reserved for it, without a check per field.
// Reading: BeaFileInput keeps a large window of the file in memory. A record whose size is known
// is checked once (Ensure) and its fields are then taken by a BeaFieldReader without further
// checks; fields whose presence depends on what came before are taken one at a time (Get).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace zekpp {

namespace bea_detail {

template <std::size_t Size> struct UnsignedOf;
template <> struct UnsignedOf<1> { using Type = std::uint8_t; };
template <> struct UnsignedOf<2> { using Type = std::uint16_t; };
template <> struct UnsignedOf<4> { using Type = std::uint32_t; };
template <> struct UnsignedOf<8> { using Type = std::uint64_t; };

}  // namespace bea_detail

// A number of the file at p, stored little-endian.
template <typename T>
T LoadLE(const unsigned char* p)
{
    using U = typename bea_detail::UnsignedOf<sizeof(T)>::Type;
    U u = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&u, p, sizeof u);
    } else {
        for (std::size_t i = 0; i < sizeof u; ++i)
            u = static_cast<U>(u | (static_cast<U>(p[i]) << (8 * i)));
    }
    return std::bit_cast<T>(u);
}

// Stores a number little-endian at p.
template <typename T>
void StoreLE(unsigned char* p, T value)
{
    using U = typename bea_detail::UnsignedOf<sizeof(T)>::Type;
    const U u = std::bit_cast<U>(value);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &u, sizeof u);
    } else {
        for (std::size_t i = 0; i < sizeof u; ++i)
            p[i] = static_cast<unsigned char>(u >> (8 * i));
    }
}

// Stores fields one after the other into room reserved beforehand.
class BeaFieldWriter {
public:
    explicit BeaFieldWriter(unsigned char* at) : at_(at) {}

    template <typename T>
    BeaFieldWriter& Put(T value)
    {
        StoreLE(at_, value);
        at_ += sizeof(T);
        return *this;
    }
    // The text cut to width - 1 bytes, padded with NUL bytes to the full width.
    BeaFieldWriter& PutFixedText(std::string_view text, std::size_t width);
    // A uint16 length including the NUL, then the bytes and the NUL; the text is cut so that
    // the length fits. An absent text is a single 0 length.
    BeaFieldWriter& PutCountedText(const std::string* text);
    // Bytes a counted text takes.
    static std::size_t CountedTextSize(const std::string* text);

    unsigned char* End() const { return at_; }

private:
    unsigned char* at_;
};

class BeaFileOutput {
public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 18;

    // Takes over the file; closes it (with what the block holds) when Close was not called.
    explicit BeaFileOutput(std::FILE* file);
    ~BeaFileOutput();
    BeaFileOutput(const BeaFileOutput&) = delete;
    BeaFileOutput& operator=(const BeaFileOutput&) = delete;

    // Room for size more bytes at the returned address; a full block is written out first.
    // The caller stores at most size bytes there and then calls Commit with their end.
    unsigned char* Reserve(std::size_t size)
    {
        if (capacity_ - used_ < size)
            MakeRoom(size);
        return block_.get() + used_;
    }
    void Commit(const unsigned char* end) { used_ = static_cast<std::size_t>(end - block_.get()); }

    // Writes out the block, flushes and closes the file. False when any write, the flush or the
    // close failed.
    bool Close();

private:
    void WriteBlock();
    void MakeRoom(std::size_t size);

    std::FILE* file_;
    std::unique_ptr<unsigned char[]> block_;
    std::size_t capacity_ = kBlockSize;
    std::size_t used_ = 0;
    bool failed_ = false;
};

// Takes fields one after the other from bytes checked beforehand.
class BeaFieldReader {
public:
    explicit BeaFieldReader(const unsigned char* at) : at_(at) {}

    // Always succeeds; the bool lets record readers take a BeaFieldReader or a BeaFileInput.
    template <typename T>
    bool Get(T& value)
    {
        value = LoadLE<T>(at_);
        at_ += sizeof(T);
        return true;
    }

    // The next size bytes as they are.
    void GetBytes(void* out, std::size_t size)
    {
        std::memcpy(out, at_, size);
        at_ += size;
    }

private:
    const unsigned char* at_;
};

class BeaFileInput {
public:
    // Takes over the file and closes it.
    explicit BeaFileInput(std::FILE* file);
    ~BeaFileInput();
    BeaFileInput(const BeaFileInput&) = delete;
    BeaFileInput& operator=(const BeaFileInput&) = delete;

    // The most bytes one Ensure asks for.
    static constexpr std::size_t kMaxEnsure = 4096;

    // Makes the next size bytes (at most kMaxEnsure) available at Data(). False when the file
    // ends before: then all that is left of the file is at Data() (Available() bytes).
    bool Ensure(std::size_t size) { return Available() >= size || Refill(size); }
    const unsigned char* Data() const { return at_; }
    std::size_t Available() const { return static_cast<std::size_t>(end_ - at_); }
    void Advance(std::size_t size) { at_ += size; }

    // Reads up to size bytes; returns how many were read (fewer only at the end of the file).
    std::size_t Read(void* out, std::size_t size);
    // Skips up to size bytes; returns how many were skipped.
    std::size_t Skip(std::size_t size);

    // False when the file ends before the field is complete.
    template <typename T>
    bool Get(T& value)
    {
        if (!Ensure(sizeof(T)))
            return false;
        value = LoadLE<T>(at_);
        at_ += sizeof(T);
        return true;
    }

private:
    bool Refill(std::size_t size);

    // Bytes read from the file at a time.
    static constexpr std::size_t kWindow = std::size_t{1} << 18;

    std::FILE* file_;
    std::unique_ptr<unsigned char[]> buffer_;
    // In buffer_: the next byte to take and the end of the bytes read.
    const unsigned char* at_;
    const unsigned char* end_;
};

}  // namespace zekpp
