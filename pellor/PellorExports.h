#pragma once
// Plain exports of libpellor.so, found by these names. They work on the library's one writer
// (thePellorDll), which keeps the last error text. Narrow paths are UTF-8; nothing throws out.

#include "pellor/PellorExport.h"

class CPellorDll;

// The milling definition script from the tools of a machining file (the main program's road):
// 1, -1 machining file not read (no script), -3 script not created or not completely written.
PELLOR_EXPORT int CreatPellorMillW(const wchar_t* scriptPath, const wchar_t* beaPath, double partX, double partY,
                                   double partZ, double zeroX, double zeroY);
// The same from narrow paths: 1, -1 machining file not read, -2 script not written.
PELLOR_EXPORT int CreatPellorMill(const char* scriptPath, const char* beaPath, double partX, double partY,
                                  double partZ, double zeroX, double zeroY);
// The lathe script (turn flag set) or the milling script with the tool register's sizes.
PELLOR_EXPORT int CreatPellor(const char* scriptPath, const char* beaPath, const char* toolRegisterPath,
                              const char* turnRegistryPath, double a, double b, double c, double d, double e);
// Shows the last error text in a plain message box; returns its answer.
PELLOR_EXPORT int ShowMsgBoxError();

// The host's message box for every box of the library (the last error, the registry's point and
// number messages): wide text and caption, the Windows flags; returns the answer. Null goes
// back to writing the boxes to standard error.
typedef int (*PellorMessageBoxFn)(const wchar_t* text, const wchar_t* caption, unsigned int flags);
PELLOR_EXPORT void SetPellorMessageBoxCallback(PellorMessageBoxFn callback);

// The library's writer.
CPellorDll& thePellorDll();
