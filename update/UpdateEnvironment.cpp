/*
 * Derives names and paths from the program folder and the own file name, and maps list entries to
 * local files kept inside that folder. LocalFileOf checks an entry's names by their text, builds a
 * UTF-8 path, and then checks that path again through InsideProgramDir with links resolved. File
 * helpers report their outcome as a bool.
 */
#include "update/UpdateEnvironment.h"

#include "update/PathFields.h"
#include "update/UpdateList.h"

#include "platform/PathUtil.h"
#include "platform/TextCodec.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace update {

std::string UpdateEnvironment::Extension() const
{
    // The size must exceed 4, so a name that is just ".exe" has no extension; the suffix keeps its
    // case, so "UPDATE.EXE" gives ".EXE".
    if (ownName.size() > 4 && EqualsNoCase(ownName.substr(ownName.size() - 4), ".exe"))
        return ownName.substr(ownName.size() - 4);
    return {};
}

std::string UpdateEnvironment::BaseName() const
{
    return ownName.substr(0, ownName.size() - Extension().size());
}

bool UpdateEnvironment::InsideProgramDir(const std::string& path) const
{
    std::error_code error;
    const auto root = std::filesystem::weakly_canonical(programDir, error);
    if (error)
        return false;
    // A link at the end is followed too, also when it points at nothing yet.
    std::filesystem::path target = path;
    // At most 40 links are followed; a relative link target is resolved against the link's own
    // folder.
    for (int depth = 0; depth < 40 && std::filesystem::is_symlink(target, error); ++depth) {
        const auto next = std::filesystem::read_symlink(target, error);
        if (error)
            return false;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    const auto resolved = std::filesystem::weakly_canonical(target, error);
    if (error)
        return false;
    const auto rel = resolved.lexically_relative(root);
    // With the root "/opt/app", "/opt/app/sub/x" gives "sub/x" and lies inside, while "/opt/other"
    // gives "../other" and lies outside. An empty result (no relation) or "." (the folder itself)
    // also counts as outside.
    return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

std::optional<std::string> UpdateEnvironment::LocalFileOf(const UpdateEntry& entry) const
{
    if (!IsSafeTargetFolder(entry.targetFolder) || !IsSafeFileName(entry.fileName))
        return std::nullopt;
    // The server's names are Windows-1252; paths are UTF-8.
    const auto utf8 = [](const std::string& text) { return platform::wideToUtf8(platform::cp1252ToWide(text)); };
    std::string folder = platform::toForwardSlashes(utf8(entry.targetFolder));
    // Leading slashes are dropped because programDir already ends with "/": the folder "\data"
    // becomes "/data", then "data", and the path becomes programDir + "data/" + name.
    while (!folder.empty() && folder.front() == '/')
        folder.erase(folder.begin());
    const std::string local = platform::normalisePath(programDir + folder + "/" + utf8(entry.fileName));
    if (!InsideProgramDir(local))
        return std::nullopt;
    return local;
}

bool RemoveFile(const std::string& path)
{
    // Success also when nothing was there to remove.
    return std::remove(path.c_str()) == 0 || !PathExists(path);
}

bool PathExists(const std::string& path)
{
    struct stat st {};
    // lstat is used, so a dangling symbolic link counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

bool RenameFile(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool CopyFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

} // namespace update
