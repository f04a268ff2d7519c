#include "zekpp/bea/BeaByteIO.h"

#include "zekpp/bea/BeaFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zekpp {

void BeaByteBuffer::PutLE(std::uint64_t v, int size)
{
    for (int i = 0; i < size; ++i)
        bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void BeaByteBuffer::PutFloat(float v) { PutLE(std::bit_cast<std::uint32_t>(v), 4); }

void BeaByteBuffer::PutDouble(double v) { PutLE(std::bit_cast<std::uint64_t>(v), 8); }

void BeaByteBuffer::PutFixedText(std::string_view text, std::size_t width)
{
    const std::size_t n = std::min(text.size(), width - 1);
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    bytes_.insert(bytes_.end(), width - n, 0);
}

void BeaByteBuffer::PutCountedText(const std::string* text)
{
    if (!text) {
        PutU16(0);
        return;
    }
    const std::size_t n = std::min(text->size(), kBeaMaxCountedString);
    PutU16(static_cast<std::uint16_t>(n + 1));
    bytes_.insert(bytes_.end(), text->begin(), text->begin() + static_cast<std::ptrdiff_t>(n));
    bytes_.push_back(0);
}

BeaFileInput::~BeaFileInput()
{
    if (file_)
        std::fclose(file_);
}

bool BeaFileInput::Fill()
{
    pos_ = 0;
    len_ = file_ ? std::fread(buffer_.data(), 1, buffer_.size(), file_) : 0;
    return len_ > 0;
}

std::size_t BeaFileInput::Read(void* out, std::size_t size)
{
    auto* dst = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (done < size) {
        if (pos_ == len_ && !Fill())
            break;
        const std::size_t n = std::min(size - done, len_ - pos_);
        std::memcpy(dst + done, buffer_.data() + pos_, n);
        pos_ += n;
        done += n;
    }
    return done;
}

std::size_t BeaFileInput::Skip(std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        if (pos_ == len_ && !Fill())
            break;
        const std::size_t n = std::min(size - done, len_ - pos_);
        pos_ += n;
        done += n;
    }
    return done;
}

bool BeaFileInput::GetLE(std::uint64_t& v, int size)
{
    unsigned char b[8];
    if (Read(b, static_cast<std::size_t>(size)) != static_cast<std::size_t>(size))
        return false;
    v = 0;
    for (int i = 0; i < size; ++i)
        v |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    return true;
}

bool BeaFileInput::GetI16(std::int16_t& v)
{
    std::uint64_t u;
    if (!GetLE(u, 2))
        return false;
    v = static_cast<std::int16_t>(static_cast<std::uint16_t>(u));
    return true;
}

bool BeaFileInput::GetU16(std::uint16_t& v)
{
    std::uint64_t u;
    if (!GetLE(u, 2))
        return false;
    v = static_cast<std::uint16_t>(u);
    return true;
}

bool BeaFileInput::GetI32(std::int32_t& v)
{
    std::uint64_t u;
    if (!GetLE(u, 4))
        return false;
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
    return true;
}

bool BeaFileInput::GetU32(std::uint32_t& v)
{
    std::uint64_t u;
    if (!GetLE(u, 4))
        return false;
    v = static_cast<std::uint32_t>(u);
    return true;
}

bool BeaFileInput::GetFloat(float& v)
{
    std::uint64_t u;
    if (!GetLE(u, 4))
        return false;
    v = std::bit_cast<float>(static_cast<std::uint32_t>(u));
    return true;
}

bool BeaFileInput::GetDouble(double& v)
{
    std::uint64_t u;
    if (!GetLE(u, 8))
        return false;
    v = std::bit_cast<double>(u);
    return true;
}

}  // namespace zekpp
