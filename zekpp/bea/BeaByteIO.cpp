#include "zekpp/bea/BeaByteIO.h"

#include "zekpp/bea/BeaFormat.h"

#include <algorithm>

namespace zekpp {

BeaFieldWriter& BeaFieldWriter::PutFixedText(std::string_view text, std::size_t width)
{
    const std::size_t n = std::min(text.size(), width - 1);
    std::memcpy(at_, text.data(), n);
    std::memset(at_ + n, 0, width - n);
    at_ += width;
    return *this;
}

std::size_t BeaFieldWriter::CountedTextSize(const std::string* text)
{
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
    WriteBlock();
    if (capacity_ < size) {
        block_.reset(new unsigned char[size]);
        capacity_ = size;
    }
}

bool BeaFileOutput::Close()
{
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

BeaFileInput::BeaFileInput(std::FILE* file) : file_(file), buffer_(new unsigned char[kFirstWindow]) {}

BeaFileInput::~BeaFileInput()
{
    if (file_)
        std::fclose(file_);
}

bool BeaFileInput::Refill(std::size_t size)
{
    // What is left moves to the front. A file that filled its first window gets the large one;
    // a request larger than the window enlarges it.
    const std::size_t left = len_ - pos_;
    const std::size_t capacity = std::max({size, capacity_, len_ == capacity_ ? kLargeWindow : 0});
    if (capacity > capacity_) {
        std::unique_ptr<unsigned char[]> larger(new unsigned char[capacity]);
        std::memcpy(larger.get(), buffer_.get() + pos_, left);
        buffer_ = std::move(larger);
        capacity_ = capacity;
    } else if (left > 0 && pos_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + pos_, left);
    }
    pos_ = 0;
    len_ = left;
    while (len_ < size && file_) {
        const std::size_t got = std::fread(buffer_.get() + len_, 1, capacity_ - len_, file_);
        if (got == 0)
            break;
        len_ += got;
    }
    return len_ >= size;
}

std::size_t BeaFileInput::Read(void* out, std::size_t size)
{
    auto* dst = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (done < size) {
        if (pos_ == len_ && !Refill(1))
            break;
        const std::size_t n = std::min(size - done, len_ - pos_);
        std::memcpy(dst + done, buffer_.get() + pos_, n);
        pos_ += n;
        done += n;
    }
    return done;
}

std::size_t BeaFileInput::Skip(std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        if (pos_ == len_ && !Refill(1))
            break;
        const std::size_t n = std::min(size - done, len_ - pos_);
        pos_ += n;
        done += n;
    }
    return done;
}

}  // namespace zekpp
