#pragma once
// The machining file of a set of placed objects, written through the binding
// to zekpp: for every text a tool block (its tool and cutting parameters),
// then the text's own toolpath. Also the plain text-file writer of the
// simulator start script.

#include "model/TextObject.h"

#include <memory>
#include <string>
#include <vector>

// Writes the objects' machining file. The binding's failure value (0 or
// less) when the file was not created or not completely written; otherwise
// 1 when at least one text was written, 0 when there was none (the file is
// still created and closed). Strings are narrow (path UTF-8). A text with
// nothing to cut (its font is missing) is left out; leftOut, when given,
// receives its characters, except a single-line text without its font (the
// command tells those by font).
int WriteMachiningFile(const std::vector<std::unique_ptr<TextObject>>& objects, const std::string& path,
                       const std::string& progNr, const std::string& comment, double sizeX, double sizeY,
                       double sizeZ, double startX, double startY, double startZ,
                       std::vector<std::wstring>* leftOut = nullptr);

// Replaces the file with the bytes as they are (written beside it and renamed
// over it, so a failure leaves no half file). On failure the translated
// "Can't open or creat file/n %s/n%s" with the path and the system's reason,
// and false.
bool WriteTextFile(const std::string& path, const std::string& text);

// The translated "Could not write the file\n%s\n%s" with the path and the
// system's reason for the error number; for platform::kOutOfReachError the
// out-of-reach text (ShowOutOfReach).
void ShowWriteFailure(const std::string& path, int error);

// An output that would hold a number no machine can reach is not written
// (platform/MachineReach.h): the translated kOutOfReachText with the path and
// the reach.
inline constexpr const wchar_t* kOutOfReachText
    = L"The file is not written:\n%s\nIt would hold a coordinate no machine can reach: a number that is not "
      L"finite or lies beyond %s, or an arc of a radius under 0.0001. A file of that name before it is kept.";
void ShowOutOfReach(const std::string& path);
// The same for a page that is not printed (the reach as its argument).
inline constexpr const wchar_t* kPrintOutOfReachText
    = L"The page is not printed: a text holds a coordinate no machine can reach: a number that is not finite or "
      L"lies beyond %s, or an arc of a radius under 0.0001.";
