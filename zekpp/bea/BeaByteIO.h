#pragma once
// Little-endian field encoding for the machining file: BeaByteBuffer collects the fields of one
// record in memory, BeaFileInput reads fields from a file through its own buffer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zekpp {

class BeaByteBuffer {
public:
    void PutU8(std::uint8_t v) { bytes_.push_back(v); }
    void PutI16(std::int16_t v) { PutLE(static_cast<std::uint16_t>(v), 2); }
    void PutU16(std::uint16_t v) { PutLE(v, 2); }
    void PutI32(std::int32_t v) { PutLE(static_cast<std::uint32_t>(v), 4); }
    void PutU32(std::uint32_t v) { PutLE(v, 4); }
    void PutFloat(float v);
    void PutDouble(double v);
    // The text cut to width - 1 bytes, padded with NUL bytes to the full width.
    void PutFixedText(std::string_view text, std::size_t width);
    // A uint16 length including the NUL, then the bytes and the NUL; the text is cut so that
    // the length fits. An absent text is a single 0 length.
    void PutCountedText(const std::string* text);

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    void Clear() { bytes_.clear(); }

private:
    void PutLE(std::uint64_t v, int size);
    std::vector<std::uint8_t> bytes_;
};

class BeaFileInput {
public:
    // Takes over the file and closes it.
    explicit BeaFileInput(std::FILE* file) : file_(file) {}
    ~BeaFileInput();
    BeaFileInput(const BeaFileInput&) = delete;
    BeaFileInput& operator=(const BeaFileInput&) = delete;

    // Reads up to size bytes; returns how many were read (fewer only at the end of the file).
    std::size_t Read(void* out, std::size_t size);
    // Skips up to size bytes; returns how many were skipped.
    std::size_t Skip(std::size_t size);

    // Each returns false when the file ends before the field is complete.
    bool GetU8(std::uint8_t& v) { return Read(&v, 1) == 1; }
    bool GetI16(std::int16_t& v);
    bool GetU16(std::uint16_t& v);
    bool GetI32(std::int32_t& v);
    bool GetU32(std::uint32_t& v);
    bool GetFloat(float& v);
    bool GetDouble(double& v);

private:
    bool GetLE(std::uint64_t& v, int size);
    bool Fill();

    std::FILE* file_;
    std::vector<unsigned char> buffer_ = std::vector<unsigned char>(1 << 16);
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
};

}  // namespace zekpp
