#pragma once
// The names of the hidden files a writer keeps beside a file in its folder:
// its temporary file, its lock and queue files, the updater's downloads.
// Each is "." + the file's name + a tag (".tmp", ".lock") + whatever the
// writer adds after it. Where that would not fit in a name of the folder's
// file system, the file's name is cut (never inside a character) and a hash
// of the whole name added in its place: the name fits, stays hidden, stays
// in the same folder (so a rename is still one step) and is the same for
// every writer of that file, so locks meet and leftovers are still found.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The most bytes a name in the folder (a descriptor of it, O_PATH will do,
// or its path) may have: its file system's limit, at most NAME_MAX.
std::size_t fileNameLimit(int folder);
std::size_t fileNameLimitAt(const std::string& folder);

// "." + name + tag where that and room more bytes fit in limit; else the
// name cut to fit, with "~" and eight hexadecimal digits of its hash.
std::string sideFileName(std::string_view name, std::string_view tag, std::size_t room, std::size_t limit);

} // namespace platform
