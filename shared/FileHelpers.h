#pragma once
// Small file helpers of the main program. Paths are UTF-8 (narrow) or wide text.

#include <string>

// True when a regular file (no folder, pipe or device) can be opened for reading.
bool FileExistsW(const std::wstring& path);

// Deletes everything in the folder (subfolders recursively), then the folder;
// the result is that of removing the folder itself. Symbolic links are removed,
// never followed.
bool DeleteDirectoryTree(const std::string& folder);
