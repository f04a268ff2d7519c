#pragma once
// Whitespace-separated tokens of a stroke font file, read as numbers in the
// C locale whatever the process locale is.

#include <cstdint>
#include <string>
#include <string_view>

class FontTokenReader {
public:
    explicit FontTokenReader(std::string text) : text_(std::move(text)) {}

    // The next token; false at the end of the text.
    bool Word(std::string_view& word);
    // The next token as a whole decimal number; false when missing or not one.
    bool Int(int32_t& value);
    // The next token as a finite decimal number; false when missing or not one.
    bool Double(double& value);

private:
    std::string text_;
    size_t pos_ = 0;
};
