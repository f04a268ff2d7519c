/*
 * Checks that a wide path names a readable file and removes a folder tree depth first, ignoring
 * failures below the top folder.
 */
#include "shared/FileHelpers.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/TextCodec.h"

namespace fs = std::filesystem;

bool FileExistsW(const std::wstring& path)
{
    return platform::isReadableRegularFile(platform::wideToUtf8(path));
}

bool DeleteDirectoryTree(const std::string& folder)
{
    const fs::path root(folder);
    std::error_code ec;
    // A listing error ends the loop; removing the root then fails on whatever is left in it.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            DeleteDirectoryTree(it->path().string());
        else
            fs::remove(it->path(), ignored);
    }
    std::error_code removeError;
    return fs::remove(root, removeError) && !removeError;
}
