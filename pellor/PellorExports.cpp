/*
 * Plain C exports of the library, each forwarding to the one CPellorDll held in this file. Null
 * paths become empty strings. An exception from a writer call closes the definition file, stores
 * an out-of-memory error text and gives -1, so no exception crosses the library boundary.
 * ShowMsgBoxError later shows the stored text.
 */
#include "pellor/PellorExports.h"

#include "pellor/CPellorDll.h"
#include "pellor/PellorMessages.h"

#include <string>

namespace {

// The single writer keeps its error text between calls, so the text left by a failed Creat call is
// the one ShowMsgBoxError shows.
CPellorDll g_pellorDll;

std::string Narrow(const char* text)
{
    return text ? std::string(text) : std::string();
}

std::wstring Wide(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring();
}

// A failure that escaped a road (memory ran out) still ends the call with an error text.
int Failed(int code)
{
    // Storing the text can itself throw when memory is short; that second failure is dropped so
    // the caller still gets the code.
    try {
        g_pellorDll.AddErrorStr("Error creating pellor-file. Out of memory.");
    } catch (...) {
    }
    return code;
}

} // namespace

CPellorDll& thePellorDll()
{
    return g_pellorDll;
}

PELLOR_EXPORT int CreatPellorMillW(const wchar_t* scriptPath, const wchar_t* beaPath, double partX, double partY,
                                   double partZ, double zeroX, double zeroY)
{
    try {
        return g_pellorDll.CreateDefFileMillW(Wide(scriptPath), Wide(beaPath), partX, partY, partZ, zeroX, zeroY);
    } catch (...) {
        // Closes the definition file the failed call may have left open, before the error text is
        // stored.
        g_pellorDll.CloseDefFile();
        return Failed(-1);
    }
}

PELLOR_EXPORT int CreatPellorMill(const char* scriptPath, const char* beaPath, double partX, double partY,
                                  double partZ, double zeroX, double zeroY)
{
    try {
        return g_pellorDll.CreateDefFileMill(Narrow(scriptPath), Narrow(beaPath), partX, partY, partZ, zeroX, zeroY);
    } catch (...) {
        g_pellorDll.CloseDefFile();
        return Failed(-1);
    }
}

PELLOR_EXPORT int CreatPellor(const char* scriptPath, const char* beaPath, const char* toolRegisterPath,
                              const char* turnRegistryPath, double a, double b, double c, double d, double e)
{
    try {
        return g_pellorDll.CreateDefFile(Narrow(scriptPath), Narrow(beaPath), Narrow(toolRegisterPath),
                                         Narrow(turnRegistryPath), a, b, c, d, e);
    } catch (...) {
        g_pellorDll.CloseDefFile();
        return Failed(-1);
    }
}

PELLOR_EXPORT int ShowMsgBoxError()
{
    try {
        return g_pellorDll.ShowErrorMsgBox();
    } catch (...) {
        // 0 stands for no answer when showing the box throws.
        return 0;
    }
}

PELLOR_EXPORT void SetPellorMessageBoxCallback(PellorMessageBoxFn callback)
{
    pellor::SetMessageBoxCallback(callback);
}
