#pragma once
// Fills the placeholders of a message text with the caller's values.
//
// Translated texts come from the language file, so they are never handed to
// printf as a format: only "%s", "%d", "%c" and "%f" are filled, each from
// the next value the caller supplied, and only when that value is of the
// matching kind. Every other "%" (a "%%", "%x", a "%s" without a value left,
// a lone "%" at the end) is copied as it stands. "%f" writes six decimals
// with a decimal point, whatever the process locale.

#include <initializer_list>
#include <string>
#include <string_view>

namespace shared {

// One value for a narrow message: text (Windows-1252), an integer, a character or a double.
class FormatArg {
public:
    enum class Kind { Text, Int, Char, Double };
    FormatArg(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
    FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
    FormatArg(int value) : kind_(Kind::Int), int_(value) {}
    FormatArg(long long value) : kind_(Kind::Int), int_(value) {}
    FormatArg(char value) : kind_(Kind::Char), char_(value) {}
    FormatArg(double value) : kind_(Kind::Double), double_(value) {}

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    long long intValue() const { return int_; }
    char charValue() const { return char_; }
    double doubleValue() const { return double_; }

private:
    Kind kind_;
    std::string text_;
    long long int_ = 0;
    char char_ = 0;
    double double_ = 0.0;
};

// One value for a wide message.
class FormatArgW {
public:
    enum class Kind { Text, Int, Char, Double };
    FormatArgW(const wchar_t* text) : kind_(Kind::Text), text_(text ? text : L"") {}
    FormatArgW(std::wstring_view text) : kind_(Kind::Text), text_(text) {}
    FormatArgW(const std::wstring& text) : kind_(Kind::Text), text_(text) {}
    FormatArgW(int value) : kind_(Kind::Int), int_(value) {}
    FormatArgW(long long value) : kind_(Kind::Int), int_(value) {}
    FormatArgW(wchar_t value) : kind_(Kind::Char), char_(value) {}
    FormatArgW(double value) : kind_(Kind::Double), double_(value) {}

    Kind kind() const { return kind_; }
    const std::wstring& text() const { return text_; }
    long long intValue() const { return int_; }
    wchar_t charValue() const { return char_; }
    double doubleValue() const { return double_; }

private:
    Kind kind_;
    std::wstring text_;
    long long int_ = 0;
    wchar_t char_ = 0;
    double double_ = 0.0;
};

std::string FormatText(std::string_view text, std::initializer_list<FormatArg> args = {});
std::wstring FormatTextW(std::wstring_view text, std::initializer_list<FormatArgW> args = {});

} // namespace shared
