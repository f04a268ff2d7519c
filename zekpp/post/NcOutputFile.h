#pragma once
// NcOutputFile: the NC program of one run on its way to the disk, written
// as every output is (platform::ReplacingFile): beside the target and
// renamed onto it only by Commit. Discard, or the destructor without a
// Commit, removes the temporary file, so an existing program at the target
// stays untouched and no half-written program stays behind; a device or a
// named pipe at the target is refused.

#include "platform/ReplacingFile.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zekpp {

class NcOutputFile {
public:
    NcOutputFile() = default;
    ~NcOutputFile();
    NcOutputFile(const NcOutputFile&) = delete;
    NcOutputFile& operator=(const NcOutputFile&) = delete;

    // Creates the temporary file for the target (UTF-8 path). False when it
    // cannot be created.
    bool Open(const std::string& target);
    bool IsOpen() const { return m_file != nullptr; }
    // Writes NC text, each "\n" as CR LF. False once a write has failed.
    bool Write(std::string_view text);
    // Flushes, closes and renames the temporary file onto the target.
    bool Commit();
    // Closes and removes the temporary file (nothing when none is open).
    void Discard();
    const std::string& Target() const { return m_target; }
    // The system's reason (errno, or platform::kNotRegularFileError) of the
    // first failure; 0 when it has none.
    int Error() const { return m_error; }

private:
    // Writes the collected text to the file.
    bool Flush();

    std::unique_ptr<platform::ReplacingFile> m_file;
    std::vector<char> m_buffer; // one block, filled up to m_used
    std::size_t m_used = 0;
    std::string m_target;
    bool m_failed = false;
    int m_error = 0;
};

} // namespace zekpp
