#pragma once
// The log "update.log" in the program folder: one line per step, Windows-1252, CRLF.

#include <exception>
#include <string>

namespace update {

class UpdateLog {
public:
    explicit UpdateLog(std::string path) : path_(std::move(path)) {}

    // Translates the text (LocalizeText) and appends it as one line. Throws FileError
    // when the log cannot be opened or written; that ends the run.
    void WriteLog(const std::string& text) const;

    // One line that says which file could not be read or written, and why.
    void WriteFileError(const std::exception& error) const;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace update
