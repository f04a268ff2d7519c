#pragma once
// Settings stores that take no write, made in ways that hold for root too
// (root writes a file without a write bit through an ordinary open, so the
// store must refuse it by its own judgement). Every test of a store that
// keeps nothing runs this one table.

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/StoreLock.h"
#include "platform/TextCodec.h"

namespace storetest {

// UTF-16BE with its mark: text in a form the store does not read.
inline std::string utf16be(const std::string& ascii)
{
    std::string bytes("\xFE\xFF", 2);
    for (const char c : ascii)
        bytes += std::string(1, '\0') + c;
    return bytes;
}

struct UnwritableStore {
    const char* name;
    // Whether what goes bad is the folder that holds the store's file rather
    // than the file itself.
    bool folder;
    // Makes the store whose file is at the given path refuse every write;
    // what was at the place that goes bad is replaced, except that a file
    // losing its write bit keeps its bytes.
    void (*make)(const std::string& file);
    // Undoes make: the store's folder is there again and its file is gone.
    void (*undo)(const std::string& file);
    // How the writer's reason ends, after the file's name (in English).
    std::wstring (*reason)(const std::string& file);

    // The path that goes bad: the store's file or its folder.
    std::string at(const std::string& file) const
    {
        return folder ? std::filesystem::path(file).parent_path().string() : file;
    }
};

namespace detail {
namespace fs = std::filesystem;

inline void removeAll(const std::string& path)
{
    std::error_code ec;
    fs::remove_all(path, ec);
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Never through a link: chmod would follow one to what it names (as root,
// /dev/zero itself).
inline void giveBackWriteBitAndRemove(const std::string& file)
{
    std::error_code ec;
    if (fs::symlink_status(file, ec).type() == fs::file_type::regular)
        ::chmod(file.c_str(), 0644);
    removeAll(file);
}

inline std::string danglingTarget(const std::string& file)
{
    return file + ".gone";
}
} // namespace detail

// What is at a path, to tell that a refused write left it as it was: its
// kind, a link's target, a file's size and a digest of its bytes (read in
// blocks, so a file of 64 MiB costs no second), a folder's sorted names.
inline std::string stateOf(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(path, ec).type();
    std::string state = std::to_string(static_cast<int>(type));
    if (type == fs::file_type::symlink) {
        state += " -> " + fs::read_symlink(path, ec).string();
    } else if (type == fs::file_type::regular) {
        std::ifstream in(path, std::ios::binary);
        std::uint64_t digest = 14695981039346656037u, size = 0;
        std::vector<char> block(1 << 16);
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
            const auto got = static_cast<std::size_t>(in.gcount());
            for (std::size_t i = 0; i < got; ++i)
                digest = (digest ^ static_cast<unsigned char>(block[i])) * 1099511628211u;
            size += got;
        }
        state += " " + std::to_string(size) + " bytes, digest " + std::to_string(digest);
    } else if (type == fs::file_type::directory) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path, ec))
            names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        for (const std::string& name : names)
            state += " " + name;
    }
    return state;
}

inline const std::vector<UnwritableStore>& unwritableStores()
{
    namespace fs = std::filesystem;
    using namespace detail;
    static const std::vector<UnwritableStore> stores = {
        {"the file a folder", false,
         [](const std::string& file) {
             removeAll(file);
             fs::create_directory(file);
         },
         removeAll, [](const std::string&) { return std::wstring(L" is not a regular file."); }},
        {"the file a named pipe", false,
         [](const std::string& file) {
             removeAll(file);
             ::mkfifo(file.c_str(), 0600);
         },
         removeAll, [](const std::string&) { return std::wstring(L" is not a regular file."); }},
        {"a link to /dev/zero", false,
         [](const std::string& file) {
             removeAll(file);
             fs::create_symlink("/dev/zero", file);
         },
         removeAll, [](const std::string&) { return std::wstring(L" is not a regular file."); }},
        {"a dangling link", false,
         [](const std::string& file) {
             removeAll(file);
             fs::create_symlink(danglingTarget(file), file);
         },
         removeAll,
         [](const std::string& file) {
             return L" is a link to " + platform::utf8ToWide(danglingTarget(file)) +
                    L", which cannot be used: No such file or directory";
         }},
        {"the folder a plain file", true,
         [](const std::string& file) {
             const std::string folder = fs::path(file).parent_path().string();
             removeAll(folder);
             writeBytes(folder, "not a folder");
         },
         [](const std::string& file) {
             const std::string folder = fs::path(file).parent_path().string();
             removeAll(folder);
             fs::create_directories(folder);
         },
         [](const std::string&) { return std::wstring(L" cannot be written: Not a directory"); }},
        {"UTF-16BE", false,
         [](const std::string& file) {
             removeAll(file);
             writeBytes(file, utf16be("[LAST_USED_VALUES]\r\nLanguage=SVE\r\n"));
         },
         removeAll, [](const std::string&) { return std::wstring(L" is not text in any form that can be read."); }},
        {"no write bit in a folder that takes changes", false,
         [](const std::string& file) {
             std::error_code ec;
             if (fs::symlink_status(file, ec).type() != fs::file_type::regular) {
                 removeAll(file);
                 writeBytes(file, std::string("\xFF\xFE", 2));
             }
             ::chmod(file.c_str(), 0444);
         },
         giveBackWriteBitAndRemove,
         [](const std::string&) { return std::wstring(L" cannot be written: Permission denied"); }},
        // 64 MiB and a byte, or a byte over the smaller bound a test set.
        {"over the bound of a store", false,
         [](const std::string& file) {
             removeAll(file);
             writeBytes(file, "x");
             fs::resize_file(file, std::uintmax_t{platform::maxStoreBytes()} + 1);
         },
         removeAll,
         [](const std::string&) {
             return L" is larger than " + std::to_wstring(platform::maxStoreBytes()) + L" bytes.";
         }},
    };
    return stores;
}

} // namespace storetest
