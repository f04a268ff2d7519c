/*
 * Finds the folder that holds the running executable by reading the /proc/self/exe link, and
 * builds paths to files in that folder. The real folder is worked out once per process. Tests can
 * set a replacement, kept in a string behind a mutex; every call checks that string first.
 * programFilePath turns away names that could leave the folder, maps the name with
 * installedFileName (a fixed table compared without regard to ASCII case), then joins it to the
 * folder.
 */
#include "platform/ProgramFolder.h"

#include <mutex>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::mutex& folderMutex()
{
    static std::mutex m;
    return m;
}

std::string& testFolder()
{
    static std::string folder;
    return folder;
}

std::string executableFolder()
{
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink writes no terminating NUL and cuts long targets without saying so. A result as
        // long as the buffer may therefore be cut, so the buffer doubles (4096, then 8192, and so
        // on) and the call is retried.
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(n));
            size_t slash = path.rfind('/');
            if (slash == std::string::npos)
                return {};
            // An executable directly in the root, such as "/prog", gives slash 0 and so the folder
            // "/", not an empty string.
            return slash == 0 ? std::string("/") : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

} // namespace

std::string programFolder()
{
    {
        std::lock_guard<std::mutex> lock(folderMutex());
        if (!testFolder().empty())
            return testFolder();
    }
    // A failure here leaves an empty folder cached for the rest of the process, and
    // programFilePath then gives empty results.
    static const std::string folder = executableFolder();
    return folder;
}

void setProgramFolderForTests(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(folderMutex());
    std::string f = folder;
    // Trailing slashes are dropped but a lone "/" is kept, so "/opt/x//" becomes "/opt/x". An
    // empty argument clears the replacement, because programFolder only uses a non-empty one.
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    testFolder() = f;
}

std::string installedFileName(std::string_view name)
{
    static const struct {
        const char* windowsName;
        const char* fileName;
    } names[] = {
        {"zekpp.dll", "libzekpp.so"},
        {"pellor.dll", "libpellor.so"},
        {"Korsbeld.dll", "libKorsbeld.so"},
        {"Update.exe", "update"},
    };
    for (const auto& entry : names)
        if (equalsNoCase(name, entry.windowsName))
            return entry.fileName;
    return std::string(name);
}

std::string programFilePath(std::string_view name)
{
    // Both slash kinds and embedded NULs are refused, so the joined path can only name an entry
    // directly inside the folder.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return {};
    std::string folder = programFolder();
    if (folder.empty())
        return {};
    std::string file = installedFileName(name);
    // The root folder gets no extra separator, so the result is "/update" and not "//update".
    return folder == "/" ? "/" + file : folder + "/" + file;
}

} // namespace platform
