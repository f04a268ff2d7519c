#pragma once
// Byte builder for hand-made machining files in tests: little-endian fields appended one by one,
// written independently of the library's own encoder.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace beatest {

class Bytes {
public:
    Bytes& u8(unsigned v) { s_.push_back(static_cast<char>(v & 0xFF)); return *this; }
    Bytes& i16(int v) { return le(static_cast<std::uint64_t>(static_cast<std::uint16_t>(v)), 2); }
    Bytes& i32(std::int64_t v) { return le(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)), 4); }
    Bytes& f32(float v) { std::uint32_t u; std::memcpy(&u, &v, 4); return le(u, 4); }
    Bytes& f64(double v) { std::uint64_t u; std::memcpy(&u, &v, 8); return le(u, 8); }
    Bytes& raw(const std::string& b) { s_ += b; return *this; }
    Bytes& zeros(std::size_t n) { s_.append(n, '\0'); return *this; }
    // Text padded with NUL bytes to the width (the caller keeps it short enough).
    Bytes& fixed(const std::string& t, std::size_t width) { s_ += t; return zeros(width - t.size()); }
    // uint16 length including the NUL, the bytes, the NUL.
    Bytes& counted(const std::string& t) { i16(static_cast<int>(t.size() + 1)); s_ += t; return u8(0); }
    const std::string& str() const { return s_; }
    std::size_t size() const { return s_.size(); }

private:
    Bytes& le(std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            s_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    std::string s_;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file name in the test's temporary folder, unique to this process.
inline std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + "bea_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace beatest
