#pragma once
// Character-by-character reading of a Windows text file held in memory, the
// way a text-mode stream reads it: every CR directly before an LF is dropped.

#include <cstddef>
#include <string>
#include <string_view>

namespace zekpp {

class TextReader {
public:
    static constexpr int kEnd = -1;

    TextReader() = default;
    explicit TextReader(std::string_view bytes);

    // Reads the whole file (path in UTF-8). False when it cannot be read.
    bool LoadFile(const std::string& path);

    // The next character as 0..255, or kEnd.
    int Get();
    // Steps back over the character Get returned last (not over kEnd).
    void Unget();
    // Back to the first character.
    void Rewind() { m_pos = 0; }
    bool AtEnd() const { return m_pos >= m_text.size(); }

private:
    std::string m_text;
    std::size_t m_pos = 0;
    bool m_lastWasEnd = false;
};

// Reads one line into out: at most n - 1 characters, stopping at a line end
// (consumed, not stored) or at the end of the text. The rest of a longer line
// stays unread. n of 0 or 1 reads nothing.
void ReadTextLine(std::string& out, std::size_t n, TextReader& reader);

} // namespace zekpp
