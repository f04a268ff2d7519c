#pragma once
// The log "update.log" in the program folder: one line per step, Windows-1252, CRLF.

#include <string>

namespace update {

class UpdateLog {
public:
    explicit UpdateLog(std::string path) : path_(std::move(path)) {}

    // Translates the text (LocalizeText) and appends it as one line. Throws FileError
    // when the log cannot be opened or written; that ends the run.
    void WriteLog(const std::string& text) const;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace update
