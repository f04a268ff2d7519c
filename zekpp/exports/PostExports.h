#pragma once
// Post-processing exports of libzekpp.so: a machining file is read whole, run
// through a post-processor definition and written as an NC program; the
// definition queries report a definition's NC file extension, file filter and
// NC folder. Paths are UTF-8 (narrow) or wide; error texts are narrow
// (Windows-1252), formatted from the caller's 22-entry message table into the
// caller's buffer, always terminated and never longer than the size given.
//
// Post, PostW:            1 written, 2 written together with a chained second
//                         NC program (its path in secondNc, >= 260 characters),
//                         -1 failure with the message.
// ZekPostProc(W):         1 written, 0 failure with the message.
// PostZekppBea:           language 1 Swedish, 2 English; "" on success, else
//                         the message (valid until the next call).
// GetPpNcExt, GetPpNCExtFilter, GetPpNCPath (and W): 1 with the text in result
//                         (>= 260 characters), 0 failure with the message.
//
// An NC program is written to a temporary file beside it and renamed into
// place only when its run succeeds. A second NC name without a folder lands
// in the first NC file's folder; a name that leaves that folder is refused.

#include "zekpp/ZekppExport.h"

#include <ctime>
#include <functional>
#include <string>

ZEKPP_EXPORT int Post(const char* beaPath, const char* definitionPath, const char* ncPath,
                      const char* const* messages, int filter, int reserved, char* error, int errorSize,
                      char* secondNc);
ZEKPP_EXPORT int PostW(const wchar_t* beaPath, const wchar_t* definitionPath, const wchar_t* ncPath,
                       const char* const* messages, int filter, int reserved, char* error, int errorSize,
                       wchar_t* secondNc);
ZEKPP_EXPORT int ZekPostProc(const char* beaPath, const char* definitionPath, const char* ncPath,
                             const char* const* messages, char* error, int errorSize);
ZEKPP_EXPORT int ZekPostProcW(const wchar_t* beaPath, const wchar_t* definitionPath, const wchar_t* ncPath,
                              const char* const* messages, char* error, int errorSize);
ZEKPP_EXPORT const char* PostZekppBea(const char* beaPath, const char* definitionPath, const char* ncPath,
                                      int language);

ZEKPP_EXPORT int GetPpNcExt(const char* definitionPath, int turn, const char* const* messages, char* error,
                            int errorSize, char* result);
ZEKPP_EXPORT int GetPpNcExtW(const wchar_t* definitionPath, int turn, const char* const* messages, char* error,
                             int errorSize, char* result);
ZEKPP_EXPORT int GetPpNCExtFilter(const char* definitionPath, int turn, const char* const* messages, char* error,
                                  int errorSize, char* result);
ZEKPP_EXPORT int GetPpNCExtFilterW(const wchar_t* definitionPath, int turn, const char* const* messages,
                                   char* error, int errorSize, char* result);
ZEKPP_EXPORT int GetPpNCPath(const char* definitionPath, int turn, const char* const* messages, char* error,
                             int errorSize, char* result);
ZEKPP_EXPORT int GetPpNCPathW(const wchar_t* definitionPath, int turn, const char* const* messages, char* error,
                              int errorSize, char* result);

ZEKPP_EXPORT double GetZekPPVersion();

namespace zekpp {

// The clock of the time and date variables of every post run (tests); an
// empty function returns to the local time.
void SetPostClock(std::function<std::time_t()> clock);

// %NAME% replaced by the environment variable NAME; a % without a closing %
// drops the rest; the result is cut to 259 characters.
std::string ExpandEnvReferences(const std::string& text);

// Copies text into a buffer of the given size, cut and always terminated;
// returns the length copied.
int FormatBounded(char* buffer, int size, const std::string& text);

} // namespace zekpp
