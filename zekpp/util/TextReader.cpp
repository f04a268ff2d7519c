/*
 * Holds the whole text with the CR of each CR LF pair already removed, so Get only advances an
 * index. m_lastWasEnd makes Unget refuse to step back after an end result. ReadTextLine builds
 * lines from Get.
 */
#include "zekpp/util/TextReader.h"

#include "platform/TextCodec.h"

namespace zekpp {

namespace {

std::string DropCarriageReturns(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A lone CR, or a CR at the very end, is kept.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += bytes[i];
    }
    return text;
}

} // namespace

TextReader::TextReader(std::string_view bytes)
    : m_text(DropCarriageReturns(bytes))
{
}

bool TextReader::LoadFile(const std::string& path)
{
    std::string bytes;
    if (!platform::readFileBytes(path, bytes))
        return false;
    // The position and end flag are reset only on success; a failed read leaves the earlier text
    // and position as they were.
    m_text = DropCarriageReturns(bytes);
    m_pos = 0;
    m_lastWasEnd = false;
    return true;
}

int TextReader::Get()
{
    if (m_pos >= m_text.size()) {
        m_lastWasEnd = true;
        return kEnd;
    }
    m_lastWasEnd = false;
    // The unsigned char cast keeps bytes of 128 and above positive, so they never equal kEnd.
    return static_cast<unsigned char>(m_text[m_pos++]);
}

void TextReader::Unget()
{
    if (!m_lastWasEnd && m_pos > 0)
        --m_pos;
}

void ReadTextLine(std::string& out, std::size_t n, TextReader& reader)
{
    out.clear();
    // With n of 80 the loop stops after 79 characters, and the line end is then left unread.
    while (out.size() + 1 < n) {
        const int c = reader.Get();
        if (c == TextReader::kEnd || c == '\n')
            return;
        out += static_cast<char>(c);
    }
}

} // namespace zekpp
