/*
 * Appends localized lines to the log file, opening and closing the file for each line; a failure
 * to open, write or close throws FileError.
 */
#include "update/UpdateLog.h"

#include "update/Crc32.h"
#include "update/UpdateTexts.h"

#include <cstdio>

namespace update {

void UpdateLog::WriteLog(const std::string& text) const
{
    // Each line ends with CRLF whatever the platform.
    const std::string line = LocalizeText(text) + "\r\n";
    std::FILE* file = std::fopen(path_.c_str(), "ab");
    if (!file)
        throw FileError("cannot open the log " + path_);
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        throw FileError("cannot write the log " + path_);
}

void UpdateLog::WriteFileError(const std::exception& error) const
{
    WriteLog(LocalizeText(Ansi("Filfel: ")) + Ansi(error.what()));
}

} // namespace update
