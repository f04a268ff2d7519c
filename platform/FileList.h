#pragma once
// Listing a folder with a wildcard pattern as the program expects it on
// Windows: "*" and "?" match without regard to letter case ("*.fnt" finds
// "A.FNT"), and the result is sorted by name so every machine gives the same
// order.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when the name matches the pattern: "*" any run of characters, "?" one
// character, ASCII letters compared without regard to case; "*.*" matches
// every name (also one without a dot), as on Windows.
bool wildcardMatch(std::string_view pattern, std::string_view name);

enum class ListKind { Files, Folders, Both };

// Names (not paths) of the entries of the folder matching the pattern, without
// "." and "..", sorted by name without regard to case (ties in byte order).
// A missing or unreadable folder gives an empty list. Symbolic links count as
// what they point to.
std::vector<std::string> listFolder(const std::string& folder, std::string_view pattern,
                                    ListKind kind = ListKind::Files);

} // namespace platform
