#include "platform/SideFileName.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace platform {

namespace {

// No more than NAME_MAX either: a folder's entries and the list of files a
// signal removes hold no longer names.
std::size_t limitOr(long asked)
{
    return asked > 0 && asked < NAME_MAX ? static_cast<std::size_t>(asked) : std::size_t{NAME_MAX};
}

// FNV-1a: the same digits for the same name in every process and build.
std::uint32_t nameHash(std::string_view name)
{
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

std::size_t fileNameLimit(int folder) { return limitOr(::fpathconf(folder, _PC_NAME_MAX)); }

std::size_t fileNameLimitAt(const std::string& folder) { return limitOr(::pathconf(folder.c_str(), _PC_NAME_MAX)); }

std::string sideFileName(std::string_view name, std::string_view tag, std::size_t room, std::size_t limit)
{
    std::string side = ".";
    if (1 + name.size() + tag.size() + room <= limit) {
        side.append(name).append(tag);
        return side;
    }
    char mark[16];
    std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(nameHash(name)));
    const std::size_t fixed = 1 + 9 + tag.size() + room;
    std::size_t keep = limit > fixed ? limit - fixed : 0;
    if (keep > name.size())
        keep = name.size();
    // A UTF-8 character is kept whole or not at all.
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    side.append(name.substr(0, keep)).append(mark).append(tag);
    return side;
}

} // namespace platform
