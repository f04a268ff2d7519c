/*
 * Parses the server's update list, self-check answer and requirements text, and holds the text
 * checks that keep list paths inside the program folder. A list comes as lines "remote|crc|target"
 * closed by an "EOF" line. Each kept line becomes an UpdateEntry whose remote path is prefixed
 * with the product; lines with unsafe names go to skipped for the log instead of failing the
 * parse.
 */
#include "update/UpdateList.h"

#include "update/Crc32.h"
#include "update/PathFields.h"
#include "update/UpdateLog.h"
#include "update/UpdateTexts.h"

#include <algorithm>

namespace update {

namespace {

std::string Backslashes(std::string text)
{
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Splits at every backslash and keeps empty parts: "a\\b" gives "a", "", "b", and "" gives one
// empty part.
std::vector<std::string> Components(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = path.find('\\', start);
        parts.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

bool IsHtmlAnswer(const std::string& text)
{
    const std::string trimmed = TrimText(text);
    return !trimmed.empty() && trimmed.front() == '<';
}

std::optional<std::int32_t> ParseSelfCheckAnswer(const std::string& text)
{
    if (IsHtmlAnswer(text))
        return std::nullopt;
    const std::vector<std::string> lines = SplitLines(text);
    if (lines.empty())
        return std::nullopt;
    return ParseListedCrc(TrimText(lines.front()));
}

std::optional<std::int32_t> ListedCrcOf(const UpdateEntry& entry, const UpdateLog& log)
{
    const std::optional<std::int32_t> crc = ParseListedCrc(entry.crc);
    if (!crc)
        log.WriteLog(LocalizeText(Ansi("Ogiltig CRC-32 i listan, laddas inte ner: ")) + entry.remotePath + " (" +
                     entry.crc + ")");
    return crc;
}

bool IsSafeFileName(const std::string& name)
{
    // Both slash kinds are refused, so the name is always a single component.
    return !name.empty() && name != "." && name != ".." && name.find('\0') == std::string::npos &&
           name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

bool IsSafeTargetFolder(const std::string& folder)
{
    // A colon rejects drive letters. ".." is refused only as a whole component, so "a..b" passes.
    if (folder.find(':') != std::string::npos || folder.find('\0') != std::string::npos)
        return false;
    for (const std::string& part : Components(folder))
        if (part == "..")
            return false;
    return true;
}

ListParse ParseUpdateList(const std::string& text, const std::string& product)
{
    ListParse parse;
    if (IsHtmlAnswer(text)) {
        parse.kind = ListParse::Kind::Html;
        return parse;
    }
    std::vector<std::string> lines = SplitLines(text);
    if (lines.empty()) {
        parse.kind = ListParse::Kind::Unreadable;
        return parse;
    }
    // Without a final "EOF" line the list counts as cut off, and no entries are returned at all.
    if (lines.back() != "EOF") {
        parse.kind = ListParse::Kind::NoEof;
        return parse;
    }
    lines.pop_back();
    parse.kind = ListParse::Kind::Entries;
    for (const std::string& line : lines) {
        if (line == "NIL|0|")
            continue;
        const Fields fields = SplitFields(line, '|');
        if (fields.first == "NUL")
            continue;
        UpdateEntry entry;
        entry.plainPath = Backslashes(fields.first);
        // With product "P" and the first field "dir/f.dll", plainPath is "dir\f.dll", remotePath
        // is "\P\dir\f.dll" and fileName is "f.dll".
        entry.remotePath = "\\" + product + "\\" + entry.plainPath;
        entry.crc = fields.second;
        entry.targetFolder = Backslashes(fields.third);
        const auto slash = entry.plainPath.rfind('\\');
        entry.fileName = slash == std::string::npos ? entry.plainPath : entry.plainPath.substr(slash + 1);
        if (!IsSafeTargetFolder(entry.targetFolder) || !IsSafeFileName(entry.fileName)) {
            parse.skipped.push_back(line);
            continue;
        }
        parse.entries.push_back(std::move(entry));
    }
    return parse;
}

Requirements ParseRequirements(const std::string& text)
{
    Requirements req;
    const std::vector<std::string> lines = SplitLines(text);
    // The log lines are gathered from the last line back to the first.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind("FW=", 0) == 0 || it->rfind("OS=", 0) == 0)
            req.logLines.push_back(*it);
    for (const std::string& line : lines) {
        // The value is at most 99 characters after the three-character prefix, and a bare "OS="
        // gives "". The first matching line of each kind wins.
        const std::string value = line.size() > 3 ? line.substr(3, 99) : std::string();
        if (!req.os && line.rfind("OS=", 0) == 0)
            req.os = value;
        if (!req.framework && line.rfind("FW=", 0) == 0)
            req.framework = value;
    }
    return req;
}

} // namespace update
