#pragma once
// The temporary file beside a target: written first, then renamed over the target in one
// step, so the target is always either the old file or the whole new one. Its name
// ("." + target name + ".part-" + six characters, the target name cut short with a hash
// where the whole would not fit in a name) is the updater's own. A signal that ends the
// run removes it (platform::removeWriteFilesOnSignals); leftovers of a run that was
// killed outright are swept at the next start.

#include <string>
#include <sys/types.h>

namespace update {

class PartFile {
public:
    // Creates the file beside the target; throws FileError when it cannot.
    explicit PartFile(const std::string& target);
    // Removes the file unless it was renamed over its target.
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool Write(const char* data, std::size_t size);
    // Closes the file with the mode the target has (or the given one for a new target),
    // with the added bits.
    void Finish(mode_t newMode, mode_t addBits = 0);
    // Renames the file over the target; throws FileError when it cannot.
    void RenameOver();

    const std::string& Path() const { return path_; }
    const std::string& Target() const { return target_; }

private:
    int fd_ = -1;
    int folder_ = -1; // the target's folder, for the removal on a signal
    int live_ = -1;   // the file's slot among those a signal removes
    std::string path_;
    std::string target_;
};

// True for a name PartFile makes.
bool IsPartFileName(const std::string& name);

// Removes the temporary files that earlier runs left in the folder and its subfolders; a
// recent one may be another updater's download in progress and stays.
void SweepPartFiles(const std::string& folder);

// Copies the file over the target through a temporary file beside it; false on failure,
// the target then unchanged.
bool ReplaceByCopy(const std::string& from, const std::string& target);

} // namespace update
