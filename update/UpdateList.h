#pragma once
// The server's texts: the update list (remote path|CRC-32|target folder lines, closed by
// "EOF") and the requirements text ("OS=" and "FW=" lines).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace update {

class UpdateLog;

struct UpdateEntry {
    std::string remotePath;   // "\" + product + "\" + the first field with "\" separators
    std::string plainPath;    // the first field with "\" separators
    std::string crc;          // the CRC-32 as listed (signed decimal)
    std::string targetFolder; // relative to the program folder, "\" separators, "" or "\..."
    std::string fileName;     // last component of the plain path
};

struct ListParse {
    enum class Kind { Html, Unreadable, NoEof, Entries };
    Kind kind = Kind::Unreadable;
    std::vector<UpdateEntry> entries;
    std::vector<std::string> skipped;  // lines left out because of their paths, for the log
};

// An answer whose trimmed text begins with "<" is an HTML page.
bool IsHtmlAnswer(const std::string& text);

// The checksum the self-check answer announces for the updater's own program file: its
// first line; nothing for an HTML page, an empty answer or a line that is no checksum.
std::optional<std::int32_t> ParseSelfCheckAnswer(const std::string& text);

// The entry's listed CRC-32; nothing, with the reason in the log, when the list gives no
// number its format allows (such an entry is never downloaded).
std::optional<std::int32_t> ListedCrcOf(const UpdateEntry& entry, const UpdateLog& log);

// Parses the list file's contents (Windows-1252). Lines "NIL|0|" and lines whose remote path
// is "NUL" are dropped, and so is every line whose target folder holds a ".." component, a
// drive or a colon, or whose file name is empty, ".", "..", or holds a NUL or a "/".
ListParse ParseUpdateList(const std::string& text, const std::string& product);

// True when the text can serve as one component of a local path.
bool IsSafeFileName(const std::string& name);

// True when the target folder stays inside the program folder by its text.
bool IsSafeTargetFolder(const std::string& folder);

struct Requirements {
    std::vector<std::string> logLines;   // the "OS=" and "FW=" lines, last line first
    std::optional<std::string> os;       // the first "OS=" value
    std::optional<std::string> framework;// the first "FW=" value
};

Requirements ParseRequirements(const std::string& text);

} // namespace update
