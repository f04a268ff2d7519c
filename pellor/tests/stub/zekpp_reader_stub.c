/* A stand-in for the reader functions of libzekpp.so. Each build leaves out one function
   (STUB_NO_...), or reads one tool record and then reports that it cannot go on
   (STUB_NEXT_FAILS). */

#include <stddef.h>
#include <wchar.h>

/* Exports the reader entry points of libzekpp.so with default visibility, so a loader can find
   them by name; each STUB_NO_ macro drops one of them. Opening a file resets a shared read counter
   and ReadBeaGetNextObj advances it. The first call after an open therefore yields one object of
   type 1 with tool 7 in register 8. Every later call reports the end (0), or an error (-1) under
   STUB_NEXT_FAILS. */
#define STUB_EXPORT __attribute__((visibility("default")))

static int g_read = 0;

#ifndef STUB_NO_OPEN
static int Open(void)
{
    g_read = 0;
    return 1;
}

STUB_EXPORT int ReadBeaOpenFile(const char* path) { (void)path; return Open(); }
STUB_EXPORT int ReadBeaOpenFileW(const wchar_t* path) { (void)path; return Open(); }
#endif

#ifndef STUB_NO_ISTURN
STUB_EXPORT int ReadBeaIsTurn(void) { return 0; }
#endif

#ifndef STUB_NO_NEXT
STUB_EXPORT int ReadBeaGetNextObj(void)
{
    ++g_read;
    if (g_read == 1)
        return 1;
#ifdef STUB_NEXT_FAILS
    return -1;
#else
    return 0;
#endif
}
#endif

#ifndef STUB_NO_CURTYPE
STUB_EXPORT int ReadBeaGetCurType(void) { return 1; }
#endif

#ifndef STUB_NO_CURTOOLNR
STUB_EXPORT int ReadBeaGetCurToolNr(int* toolNumber, int* registerNumber)
{
    if (toolNumber)
        *toolNumber = 7;
    if (registerNumber)
        *registerNumber = 8;
    return 1;
}
#endif

#ifndef STUB_NO_CLOSE
STUB_EXPORT int ReadBeaCloseFile(void) { return 1; }
#endif

#ifndef STUB_NO_CURPARAMS
STUB_EXPORT int ReadBeaGetCurParams(int useFeedZ, int* toolNumber, int* registerNumber, double* toolLength,
                                    char* toolText, double* toolRadius, double* offsetX, double* offsetY,
                                    double* spindleSpeed, double* maxSpindleSpeed, int* notConstantSpeed,
                                    double* feed, double* depth)
{
    (void)useFeedZ;
    *toolNumber = 7;
    *registerNumber = 8;
    *toolLength = 30.0;
    /* Only index 0 of toolText is written, so callers get an empty name but must pass a writable
       buffer; unlike ReadBeaGetCurToolNr, no pointer here is checked for null. */
    toolText[0] = '\0';
    *toolRadius = 1.0;
    *offsetX = 0.0;
    *offsetY = 0.0;
    *spindleSpeed = 0.0;
    *maxSpindleSpeed = 0.0;
    *notConstantSpeed = 1;
    *feed = 0.0;
    *depth = 0.0;
    return 1;
}
#endif
