/*
 * Lists a folder's entries whose names match a case-insensitive wildcard, judges each entry's kind
 * with stat so links count as their targets, and sorts the names case-insensitively. wildcardMatch
 * scans greedily and, on a mismatch, retries from the last '*' with that star swallowing one more
 * name character.
 */
#include "platform/FileList.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace platform {

namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares ASCII-lowercased bytes as unsigned; a shorter prefix sorts first, and names equal but
// for case fall back to byte order, so "A" precedes "a".
bool lessNoCase(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(lowerAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

} // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name)
{
    if (pattern == "*.*" || pattern == "*")
        return true;
    // Iterative match with one backtrack point for the last "*".
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // The star takes one more name character and matching resumes just past it; "*.fnt"
            // against "a.b.fnt" matches '.' at index 1, fails on 'b', then retries until the star
            // covers "a.b".
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest; any other unused pattern character means no match.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> listFolder(const std::string& folder, std::string_view pattern, ListKind kind)
{
    std::vector<std::string> names;
    // An empty folder name means the current folder.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!wildcardMatch(pattern, name))
            continue;
        struct stat st;
        std::string path = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (::stat(path.c_str(), &st) != 0)
            continue; // a dangling link or an entry gone meanwhile
        bool isFolder = S_ISDIR(st.st_mode);
        bool isFile = S_ISREG(st.st_mode);
        if ((kind == ListKind::Files && !isFile) || (kind == ListKind::Folders && !isFolder) ||
            (kind == ListKind::Both && !isFile && !isFolder))
            continue;
        names.push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), lessNoCase);
    return names;
}

} // namespace platform
