#pragma once
// Writer and reader exports of libzekpp.so for the bea machining file. Callers load the library
// and look the functions up by these names; paths are UTF-8 (narrow) or wide. Every function
// expects one call at a time; the library holds at most one open writer and one open reader.
//
// Writer: CreateBeaFile or CreateBeaFileExt, then any mixture of WriteBeaText, WriteBeaToolText,
// WriteBeaParam and the four moves, then CloseBeaFile. Without an open writer the other writer
// functions do nothing (and return 0). Codes: 0 ok, 1 cannot create (CloseBeaFile: a write
// failed, the file is incomplete), 2 out of memory. Creating while a writer is open closes the
// old file first.
//
// Reader: ReadBeaOpenFile(W), then ReadBeaGetNextObj until it returns 0 (end) or a negative
// value, asking the ReadBeaGetCur* functions about each record, then ReadBeaCloseFile.
// ReadBeaOpenFile: 1 ok, -1 cannot open, -2 out of memory, -99 version not accepted.
// ReadBeaGetNextObj: 1 a record was read, 0 end, -1 out of memory or the file ends inside a record.

#include "zekpp/ZekppExport.h"

ZEKPP_EXPORT int CreateBeaFile(const char* path);
ZEKPP_EXPORT int CreateBeaFileExt(const char* path, const char* programName, const char* programText,
                                  double partX, double partY, double partZ,
                                  double startX, double startY, double startZ, int turnFlag);
ZEKPP_EXPORT void WriteBeaFastTravel(double x, double y, double z);
ZEKPP_EXPORT void WriteBeaLine(double x, double y, double z);
ZEKPP_EXPORT void WriteBeaArc_XYZ(double x, double y, double z, double centreX, double centreY, int cw);
ZEKPP_EXPORT void WriteBeaArc_XY(double x, double y, double radius, int cw);
ZEKPP_EXPORT int WriteBeaParam(int id, double value);
ZEKPP_EXPORT int WriteBeaText(const char* text);
ZEKPP_EXPORT int WriteBeaToolText(const char* text);
// Returns 0 when the whole file was written, 1 when a write failed (callers that ignore the
// result lose nothing else).
ZEKPP_EXPORT int CloseBeaFile();

ZEKPP_EXPORT int ReadBeaOpenFile(const char* path);
ZEKPP_EXPORT int ReadBeaOpenFileW(const wchar_t* path);
ZEKPP_EXPORT int ReadBeaGetNextObj();
// 1 tool record, 2 rapid, 3 line, 4 arc, 5 text record, 6 drill point, 0 anything else.
ZEKPP_EXPORT int ReadBeaGetCurType();
ZEKPP_EXPORT int ReadBeaGetCurToolNr(int* toolNumber, int* registerNumber);
// toolText must hold 504 bytes; at most 503 characters and a NUL are copied.
ZEKPP_EXPORT int ReadBeaGetCurParams(int useFeedZ, int* toolNumber, int* registerNumber, double* toolLength,
                                     char* toolText, double* toolRadius, double* offsetX, double* offsetY,
                                     double* spindleSpeed, double* maxSpindleSpeed, int* notConstantSpeed,
                                     double* feed, double* depth);
ZEKPP_EXPORT int ReadBeaGetCurLine(double* startX, double* startY, double* endX, double* endY);
ZEKPP_EXPORT int ReadBeaGetCurArc(double* startX, double* startY, double* endX, double* endY,
                                  double* centreX, double* centreY, char* clockwise);
ZEKPP_EXPORT int ReadBeaIsTurn();
ZEKPP_EXPORT int ReadBeaCloseFile();
