/*
 * Implements the non-inline parts of the bea byte layer: the writer's fixed and counted text
 * fields, the block output that collects records and writes them to the file, and the windowed
 * input's refill, read and skip. Output goes Reserve, then BeaFieldWriter stores, then Commit; the
 * block reaches the file only when a record no longer fits or at Close. Input keeps a gap of
 * kMaxEnsure bytes in front of the read window, so bytes left from the last window can be moved
 * there and stay contiguous with the new ones.
 */
#include "zekpp/bea/BeaByteIO.h"

#include "zekpp/bea/BeaFormat.h"

#include <algorithm>

namespace zekpp {

BeaFieldWriter& BeaFieldWriter::PutFixedText(std::string_view text, std::size_t width)
{
    // At least one NUL always ends the field: width 15 with a 20-byte text copies 14 bytes and one
    // NUL.
    const std::size_t n = std::min(text.size(), width - 1);
    std::memcpy(at_, text.data(), n);
    std::memset(at_ + n, 0, width - n);
    at_ += width;
    return *this;
}

std::size_t BeaFieldWriter::CountedTextSize(const std::string* text)
{
    // "abc" takes 2 + 3 + 1 = 6 bytes; an absent text takes only the 2-byte length.
    return 2 + (text ? std::min(text->size(), kBeaMaxCountedString) + 1 : 0);
}

BeaFieldWriter& BeaFieldWriter::PutCountedText(const std::string* text)
{
    if (!text)
        return Put(std::uint16_t{0});
    const std::size_t n = std::min(text->size(), kBeaMaxCountedString);
    Put(static_cast<std::uint16_t>(n + 1));
    std::memcpy(at_, text->data(), n);
    at_[n] = 0;
    at_ += n + 1;
    return *this;
}

BeaFileOutput::BeaFileOutput(std::FILE* file) : file_(file), block_(new unsigned char[kBlockSize]) {}

BeaFileOutput::~BeaFileOutput()
{
    Close();
}

void BeaFileOutput::WriteBlock()
{
    if (used_ > 0 && std::fwrite(block_.get(), 1, used_, file_) != used_)
        failed_ = true;
    used_ = 0;
}

void BeaFileOutput::MakeRoom(std::size_t size)
{
    // The block's bytes are written first because reset discards the old block; a new block is
    // made only for a record larger than any seen so far.
    WriteBlock();
    if (capacity_ < size) {
        block_.reset(new unsigned char[size]);
        capacity_ = size;
    }
}

bool BeaFileOutput::Close()
{
    // A second Close returns the result of the first one.
    if (!file_)
        return !failed_;
    WriteBlock();
    if (std::fflush(file_) != 0 || std::ferror(file_))
        failed_ = true;
    if (std::fclose(file_) != 0)
        failed_ = true;
    file_ = nullptr;
    return !failed_;
}

BeaFileInput::BeaFileInput(std::FILE* file)
    : file_(file), buffer_(new unsigned char[kMaxEnsure + kWindow]), at_(buffer_.get() + kMaxEnsure), end_(at_)
{
}

BeaFileInput::~BeaFileInput()
{
    if (file_)
        std::fclose(file_);
}

bool BeaFileInput::Refill(std::size_t size)
{
    if (size > kMaxEnsure)
        return false;
    // The file is read a whole window at a time, always to the same place; what is left of the
    // window before (fewer than kMaxEnsure bytes) goes in front of it.
    std::size_t got = 0;
    do {
        const std::size_t left = Available();
        unsigned char* start = buffer_.get() + kMaxEnsure;
        // With 100 bytes left, they are moved to start - 100, and the fresh window is read at
        // start right behind them.
        std::memmove(start - left, at_, left);
        got = file_ ? std::fread(start, 1, kWindow, file_) : 0;
        at_ = start - left;
        end_ = start + got;
    } while (Available() < size && got > 0);
    return Available() >= size;
}

std::size_t BeaFileInput::Read(void* out, std::size_t size)
{
    auto* dst = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (done < size) {
        // The file is read only once the window is used up.
        if (at_ == end_ && !Refill(1))
            break;
        const std::size_t n = std::min(size - done, Available());
        std::memcpy(dst + done, at_, n);
        at_ += n;
        done += n;
    }
    return done;
}

std::size_t BeaFileInput::Skip(std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        if (at_ == end_ && !Refill(1))
            break;
        const std::size_t n = std::min(size - done, Available());
        at_ += n;
        done += n;
    }
    return done;
}

}  // namespace zekpp
