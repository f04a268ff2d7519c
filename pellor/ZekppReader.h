#pragma once
// The reader functions of libzekpp.so, looked up by name. The library is loaded from the program
// folder at the first reading call and stays loaded.

#include <string>

namespace pellor {

struct ZekppReader {
    int (*openFile)(const char*) = nullptr;
    int (*openFileW)(const wchar_t*) = nullptr;
    int (*isTurn)() = nullptr;
    int (*getNextObj)() = nullptr;
    int (*getCurType)() = nullptr;
    int (*getCurToolNr)(int*, int*) = nullptr;
    int (*closeFile)() = nullptr;
    int (*getCurParams)(int, int*, int*, double*, char*, double*, double*, double*, double*, double*, int*,
                        double*, double*) = nullptr;
};

// What the reading call needs besides the always required functions.
enum class ZekppOpen { Narrow, Wide };

// Loads "zekpp.dll" and looks up, in this order, the open function (narrow or wide), ReadBeaIsTurn,
// ReadBeaGetNextObj, ReadBeaGetCurType, ReadBeaGetCurToolNr, ReadBeaCloseFile and, with
// withParams, ReadBeaGetCurParams. 1, or the negative code of the first failure with its text in
// errorText: -1 the library cannot be loaded, -2 open, -3 ReadBeaIsTurn, -4 ReadBeaGetNextObj,
// -5 ReadBeaGetCurType, -6 ReadBeaGetCurToolNr, -7 ReadBeaCloseFile, -8 ReadBeaGetCurParams.
int LoadZekppReader(ZekppOpen open, bool withParams, ZekppReader& reader, std::string& errorText);

} // namespace pellor
