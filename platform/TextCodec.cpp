/*
 * Converts text between Windows-1252 bytes, UTF-8, UTF-16LE and wide strings, and reads and writes
 * whole files in these forms. Two decoders, forEachUtf8 and forEachUtf16le, hand one code point at
 * a time to a callback; the public converters differ only in what that callback appends. The
 * encoders share putUtf8, appendUtf16 and cp1252Byte, and the kHigh table gives the code page's
 * bytes 0x80..0x9F in both directions. decodeTextFile chains mark, NUL and UTF-8 checks to pick a
 * settings file's form, and foldCase underlies the case-blind name comparison.
 */
#include "platform/TextCodec.h"

#include "platform/ReplacingFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Characters of the bytes 0x80..0x9F; the undefined bytes keep their own value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

constexpr wchar_t kReplacementChar = 0xFFFD;

// ASCII and U+00A0..U+00FF are their own bytes; everything else is searched in kHigh. So U+20AC
// gives 0x80 and U+0081 gives 0x81, whose slot holds itself, while U+0080 and U+0100 give -1.
int cp1252Byte(wchar_t ch)
{
    const auto c = static_cast<std::uint32_t>(ch);
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

// At most U+10FFFF and not a surrogate: the only values UTF-8 and UTF-16 may encode.
bool isScalar(std::uint32_t c)
{
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}


void appendUtf16(std::string& out, std::uint32_t unit)
{
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>((unit >> 8) & 0xFF);
}

// The UTF-8 form of a scalar value at the place, which has room for 4 bytes; its length.
std::size_t putUtf8(char* at, std::uint32_t c)
{
    // The length is picked by the value's range. U+00E4 gives 0xC0|3 = 0xC3, then 0x80|0x24 =
    // 0xA4. Callers pass only scalar values, since a larger one would spill into the lead byte's
    // marker bits.
    if (c < 0x80) {
        at[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        at[0] = static_cast<char>(0xC0 | (c >> 6));
        at[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        at[0] = static_cast<char>(0xE0 | (c >> 12));
        at[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        at[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    at[0] = static_cast<char>(0xF0 | (c >> 18));
    at[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    at[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    at[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

} // namespace

// One wide character per byte, hence the reserve. 0x80 gives U+20AC, 0xE9 gives U+00E9, and no
// byte fails.
std::wstring cp1252ToWide(std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0)
            out += static_cast<wchar_t>(kHigh[b - 0x80]);
        else
            out += static_cast<wchar_t>(b);
    }
    return out;
}

std::string wideToCp1252(std::wstring_view text, char replacement)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t ch : text) {
        const int b = cp1252Byte(ch);
        out += b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

bool isCp1252Representable(wchar_t ch)
{
    return cp1252Byte(ch) >= 0;
}

namespace {

// Gives each character of UTF-8 bytes to put. A bad lead byte or a stray
// continuation byte gives one U+FFFD; a sequence cut short, overlong, a
// surrogate or beyond U+10FFFF gives one U+FFFD and reading goes on at the
// byte that broke it.
template <typename Put>
void forEachUtf8(std::string_view bytes, Put&& put)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b0 = s[i];
        if (b0 < 0x80) {
            put(b0);
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint32_t c = 0;
        std::uint32_t min = 0;
        // Lead bytes C0, C1 and F5..FF are refused outright. min is the least value each length
        // may carry; anything smaller is overlong.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2; c = b0 & 0x1F; min = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3; c = b0 & 0x0F; min = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4; c = b0 & 0x07; min = 0x10000;
        } else {
            put(kReplacementChar);
            ++i;
            continue;
        }
        std::size_t got = 1;
        while (got < len && i + got < n && (s[i + got] & 0xC0) == 0x80) {
            c = (c << 6) | (s[i + got] & 0x3FU);
            ++got;
        }
        // For "\xE2\x82" followed by 'A', got stops at 2 of 3. That gives one U+FFFD, and reading
        // resumes at 'A' rather than swallowing it. A complete but bad form such as ED A0 80
        // (U+D800) is skipped whole.
        if (got < len || c < min || !isScalar(c)) {
            put(kReplacementChar);
            i += got;
            continue;
        }
        put(c);
        i += len;
    }
}

} // namespace

std::wstring utf8ToWide(std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    forEachUtf8(bytes, [&](std::uint32_t c) { out += static_cast<wchar_t>(c); });
    return out;
}

void appendUtf8AsUtf16le(std::string& out, std::string_view utf8)
{
    // No character takes more bytes in UTF-16 than twice its UTF-8 bytes.
    std::size_t size = out.size();
    // Writes through a raw pointer into room made up front. The pointer stays valid because
    // nothing resizes out until the final trim.
    out.resize(size + 2 * utf8.size());
    char* put = out.data();
    auto unit = [&](std::uint32_t u) {
        put[size++] = static_cast<char>(u & 0xFF);
        put[size++] = static_cast<char>(u >> 8);
    };
    forEachUtf8(utf8, [&](std::uint32_t c) {
        if (c < 0x10000) {
            unit(c);
        } else {
            // U+1F600 less 0x10000 is 0xF600. Its top 10 bits, 0x3D, give D83D and its low 10
            // bits, 0x200, give DE00.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    });
    out.resize(size);
}

void appendUtf8AsCp1252(std::string& out, std::string_view utf8, char replacement)
{
    std::size_t size = out.size();
    // Every character consumes at least one input byte and writes exactly one, so utf8.size()
    // bytes of room always suffice.
    out.resize(size + utf8.size());
    char* put = out.data();
    forEachUtf8(utf8, [&](std::uint32_t c) {
        const int b = c < 0x80 ? static_cast<int>(c) : cp1252Byte(static_cast<wchar_t>(c));
        put[size++] = b < 0 ? replacement : static_cast<char>(b);
    });
    out.resize(size);
}

std::string wideToUtf8(std::wstring_view text)
{
    // Sized for ASCII; grown for the rest.
    std::string out(text.size(), '\0');
    std::size_t size = 0;
    for (const wchar_t ch : text) {
        auto c = static_cast<std::uint32_t>(ch);
        // The fast path holds only while room is left. At the buffer's end, an ASCII character
        // takes the growing path instead, which keeps at least 4 bytes free.
        if (c < 0x80 && size < out.size()) {
            out[size++] = static_cast<char>(c);
            continue;
        }
        if (out.size() - size < 4)
            out.resize(out.size() + out.size() / 2 + 4);
        size += putUtf8(out.data() + size, isScalar(c) ? c : 0xFFFD);
    }
    out.resize(size);
    return out;
}

// Stops at the first fault instead of substituting, and a NUL byte is Invalid here. An empty
// string is Ascii.
Utf8Form utf8Form(std::string_view bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    bool beyondAscii = false;
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            if (c == 0)
                return Utf8Form::Invalid;
            ++i;
            continue;
        }
        // The range of the first continuation byte shuts out overlong forms,
        // surrogates and values above U+10FFFF.
        std::size_t n = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            // E0 80..9F would encode below U+0800, ED A0..BF a surrogate, F0 80..8F a value below
            // U+10000, and F4 90..BF one past U+10FFFF. Later continuation bytes need only 80..BF.
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return Utf8Form::Invalid;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= size)
                return Utf8Form::Invalid;
            const unsigned char b = s[i + k];
            if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF))
                return Utf8Form::Invalid;
        }
        beyondAscii = true;
        i += n + 1;
    }
    return beyondAscii ? Utf8Form::BeyondAscii : Utf8Form::Ascii;
}

namespace {

// Above every code point, so it is never mistaken for a character.
constexpr std::uint32_t kDamagedUnit = 0xFFFFFFFF;

// Gives each character of UTF-16LE bytes to put, surrogate pairs joined; a
// lone surrogate or an odd trailing byte goes as kDamagedUnit. Stops, false,
// when put returns false.
template <typename Put>
bool forEachUtf16le(std::string_view bytes, Put&& put)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t units = bytes.size() / 2;
    auto unitAt = [s](std::size_t k) { return s[2 * k] | (static_cast<std::uint32_t>(s[2 * k + 1]) << 8); };
    for (std::size_t k = 0; k < units; ++k) {
        std::uint32_t u = unitAt(k);
        if (u >= 0xD800 && u <= 0xDFFF) {
            // Only a high surrogate with a unit after it looks for a partner. Otherwise low is 0
            // and fails the range test, so a lone low surrogate, or a high one at the end, is
            // damaged. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            const std::uint32_t low = u <= 0xDBFF && k + 1 < units ? unitAt(k + 1) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++k;
            } else {
                u = kDamagedUnit;
            }
        }
        if (!put(u))
            return false;
    }
    // Even input ends true. For odd input, put sees one kDamagedUnit and its answer becomes the
    // result.
    return bytes.size() % 2 == 0 || put(kDamagedUnit);
}

// UTF-16LE to UTF-8; false unless every unit pairs up and no character is NUL.
bool utf16leToUtf8(std::string_view bytes, std::string& out)
{
    // Sized for ASCII, which settings files mostly are; grown for the rest.
    out.resize(bytes.size() / 2);
    std::size_t size = 0;
    const bool whole = forEachUtf16le(bytes, [&](std::uint32_t c) {
        // The unsigned c - 1 < 0x7F takes 1..0x7F only. c = 0 wraps and falls through to be
        // refused as NUL, and so does kDamagedUnit.
        if (c - 1 < 0x7F && size < out.size()) {
            out[size++] = static_cast<char>(c);
            return true;
        }
        if (c == 0 || c == kDamagedUnit)
            return false;
        if (out.size() - size < 4)
            out.resize(out.size() + out.size() / 2 + 4);
        size += putUtf8(out.data() + size, c);
        return true;
    });
    out.resize(size);
    return whole;
}

// Windows-1252 bytes to UTF-8, byte by byte (see cp1252ToWide).
std::string cp1252ToUtf8(std::string_view bytes)
{
    // Built once from cp1252ToWide and wideToUtf8, so all three conversions agree. A first pass
    // sums the exact size: "caf\xE9" gives 3 + 2 = 5 bytes, with 0xE9 becoming C3 A9.
    static const auto table = [] {
        std::array<std::string, 128> t;
        for (int b = 0x80; b < 0x100; ++b) {
            const char byte = static_cast<char>(b);
            t[static_cast<std::size_t>(b - 0x80)] = wideToUtf8(cp1252ToWide(std::string_view(&byte, 1)));
        }
        return t;
    }();
    std::size_t size = 0;
    for (const char b : bytes)
        size += static_cast<unsigned char>(b) < 0x80 ? 1 : table[static_cast<unsigned char>(b) - 0x80].size();
    std::string out(size, '\0');
    char* put = out.data();
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        if (c < 0x80) {
            *put++ = b;
        } else {
            const std::string& seq = table[c - 0x80];
            put = std::copy(seq.begin(), seq.end(), put);
        }
    }
    return out;
}

// Windows-1252 text holds no NUL byte, UTF-16LE text of ASCII letters one in
// every character: at the odd places, where UTF-16BE has them at the even ones.
// The names and numbers of an INI file are ASCII, so at least every other
// character of such a file has one; a stray NUL in narrow text is damage.
bool looksLikeUtf16le(std::string_view bytes)
{
    std::size_t odd = 0;
    std::size_t even = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0')
            ++(i % 2 ? odd : even);
    // "a\0b\0" has odd = 2, even = 0, and 2 * 4 >= 4, so it passes. UTF-16BE "\0a\0b" has its NULs
    // at even places and fails.
    return odd > even && odd * 4 >= bytes.size();
}

constexpr std::string_view kUtf8Bom{"\xEF\xBB\xBF", 3};

} // namespace

// The mark branches leave rewriteAsUtf16 true; only plain narrow text resets it.
bool decodeTextFile(std::string&& bytes, std::string& utf8, bool& rewriteAsUtf16)
{
    rewriteAsUtf16 = true;
    const std::string_view view = bytes;
    if (hasUtf16leBom(view))
        return utf16leToUtf8(view.substr(2), utf8);
    if (view.starts_with(kUtf8Bom)) {
        utf8 = view.substr(kUtf8Bom.size());
        return utf8Form(utf8) != Utf8Form::Invalid;
    }
    // This must precede utf8Form, which calls any NUL Invalid and would send unmarked UTF-16LE
    // down the Windows-1252 path.
    if (view.find('\0') != std::string_view::npos)
        return looksLikeUtf16le(view) && utf16leToUtf8(view, utf8);
    const Utf8Form form = utf8Form(view);
    rewriteAsUtf16 = form == Utf8Form::BeyondAscii;
    // Windows-1252 maps every byte, so this branch never fails. view points into bytes and is read
    // only in the branch that leaves bytes in place.
    utf8 = form != Utf8Form::Invalid ? std::move(bytes) : cp1252ToUtf8(view);
    return true;
}

std::wstring utf16leToWide(std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size() / 2);
    forEachUtf16le(bytes, [&](std::uint32_t c) {
        out += c == kDamagedUnit ? kReplacementChar : static_cast<wchar_t>(c);
        return true;
    });
    return out;
}

std::string wideToUtf16le(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (wchar_t ch : text) {
        std::uint32_t c = static_cast<std::uint32_t>(ch);
        // Invalid values become U+FFFD first, so no lone surrogate is written.
        if (!isScalar(c))
            c = 0xFFFD;
        if (c >= 0x10000) {
            c -= 0x10000;
            appendUtf16(out, 0xD800 + (c >> 10));
            appendUtf16(out, 0xDC00 + (c & 0x3FF));
        } else {
            appendUtf16(out, c);
        }
    }
    return out;
}

bool hasUtf16leBom(std::string_view bytes)
{
    return bytes.size() >= 2 && bytes.substr(0, 2) == kUtf16leBom;
}

// O_TRUNC empties the file at once, so a write that fails part way leaves it short. Mode 0666 is
// narrowed by the umask, and the loop carries on after partial writes.
bool writeFileBytes(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return ::close(fd) == 0;
}

bool readUtf16File(const std::string& path, std::wstring& text)
{
    std::string bytes;
    if (!readFileBytes(path, bytes))
        return false;
    std::string_view view(bytes);
    // Damaged units become U+FFFD rather than failing, so only a read error gives false.
    if (hasUtf16leBom(view))
        view.remove_prefix(2);
    text = utf16leToWide(view);
    return true;
}

bool writeUtf16File(const std::string& path, std::wstring_view text)
{
    std::string bytes(kUtf16leBom);
    bytes += wideToUtf16le(text);
    return writeFileBytes(path, bytes);
}

bool replaceFileAtomically(const std::string& path, std::string_view bytes)
{
    ReplacingFile file(path);
    return file.write(bytes) && file.commit();
}

bool replaceStoreFile(const std::string& path, std::string_view bytes, FileError* why)
{
    ReplacingFile file(path);
    if (file.write(bytes) && file.commit())
        return true;
    // why is filled only on failure; on success it keeps what the caller put there.
    if (why)
        *why = file.failure();
    return false;
}

// Lower case for the letters of Windows-1252 and the common alphabets.
wchar_t foldCase(wchar_t ch)
{
    const auto c = static_cast<std::uint32_t>(ch);
    if (c >= 'A' && c <= 'Z')
        return static_cast<wchar_t>(c + 32);
    if (c < 0xC0)
        return ch;
    if (c <= 0xDE)
        return c == 0xD7 ? ch : static_cast<wchar_t>(c + 32);
    if (c < 0x100)
        return ch;
    // Latin Extended-A pairs capital and small side by side. In the first two ranges the capital
    // is even (U+0160 to U+0161), in the others odd (U+017D to U+017E). U+0138 and U+0149 stay as
    // they are.
    if ((c <= 0x137 || (c >= 0x14A && c <= 0x177)) && c % 2 == 0)
        return static_cast<wchar_t>(c + 1);
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 1)
        return static_cast<wchar_t>(c + 1);
    if (c == 0x178)
        return static_cast<wchar_t>(0xFF);
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return static_cast<wchar_t>(c + 32);
    if (c >= 0x410 && c <= 0x42F)
        return static_cast<wchar_t>(c + 32);
    // Cyrillic U+0400..U+040F moves by 80, to U+0450..U+045F.
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<wchar_t>(c + 80);
    return ch;
}

bool equalsNoCase(std::wstring_view a, std::wstring_view b)
{
    // foldCase maps one character to one, so texts of different lengths never match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    return true;
}

std::wstring foldedName(std::wstring_view name)
{
    std::wstring out(name);
    for (wchar_t& c : out)
        c = foldCase(c);
    return out;
}

} // namespace platform
