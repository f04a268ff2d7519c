#pragma once
// Path helpers that accept "\" and "/" as separators (the program's paths come
// from both worlds); results use "/". Pure text operations: nothing here
// touches the file system or the process's current folder.

#include <string>
#include <string_view>

namespace platform {

bool isPathSeparator(char c);

// "a\\b/c.txt" -> "a/b/c.txt".
std::string toForwardSlashes(std::string_view path);

// The folder part, without the trailing separator: "/x/y/c.txt" -> "/x/y";
// "c.txt" -> ""; "/c.txt" -> "/".
std::string folderOf(std::string_view path);

// The part after the last separator: "/x/y/c.txt" -> "c.txt".
std::string fileNameOf(std::string_view path);

// The extension of the file name without the dot: "a/b.c/d.FNT" -> "FNT";
// "a/b.c/d" -> ""; ".profile" -> "".
std::string extensionOf(std::string_view path);

// The file name without its extension: "a/font.fnt" -> "font".
std::string baseNameOf(std::string_view path);

// The path with its extension replaced (ext without the dot; empty removes it).
std::string replaceExtension(std::string_view path, std::string_view ext);

// Folder and name joined with one "/"; an absolute name is returned as it is;
// an empty folder gives the name.
std::string joinPath(std::string_view folder, std::string_view name);

bool isAbsolutePath(std::string_view path);

// Forward slashes, repeated separators collapsed, "." removed and ".." taken
// back lexically ("/a/./b/../c" -> "/a/c"); ".." above the root of an absolute
// path stays at the root; a relative path keeps leading "..". A trailing
// separator is dropped (except for "/"). "" stays ""; a relative path that
// reduces to nothing becomes ".".
std::string normalisePath(std::string_view path);

// The path made absolute against the base folder (itself absolute) and
// normalised; an absolute path is only normalised.
std::string makeAbsolute(std::string_view path, std::string_view baseFolder);

} // namespace platform
