/*
 * Looks up the zekpp reader functions and fills a ZekppReader of function pointers. Find stores
 * the pointer returned for a name and reports whether it is non-null. The first missing function
 * stops the lookup with its own code and text.
 */
#include "pellor/ZekppReader.h"

#include "platform/DynamicLibrary.h"

namespace pellor {

namespace {

template <class F>
bool Find(platform::DynamicLibrary& library, const char* name, F& function)
{
    function = library.function<F>(name);
    return function != nullptr;
}

int Missing(const char* function, int code, std::string& errorText)
{
    errorText = std::string("Can't find function in zekpp.dll ") + function + "()";
    return code;
}

} // namespace

int LoadZekppReader(ZekppOpen open, bool withParams, ZekppReader& reader, std::string& errorText)
{
    // The reader is reset first, so after a failure every pointer not yet found is null and
    // nothing from an earlier load remains.
    reader = ZekppReader{};
    platform::DynamicLibrary* library = platform::DynamicLibrary::loadOnce("zekpp.dll");
    if (!library) {
        errorText = "Can't load zekpp.dll";
        return -1;
    }
    // Only the open variant the caller asked for is looked up, and the other stays null. Both
    // variants report a failure under the name "ReadBeaOpenFile".
    const bool opened = open == ZekppOpen::Wide ? Find(*library, "ReadBeaOpenFileW", reader.openFileW)
                                                : Find(*library, "ReadBeaOpenFile", reader.openFile);
    if (!opened)
        return Missing("ReadBeaOpenFile", -2, errorText);
    if (!Find(*library, "ReadBeaIsTurn", reader.isTurn))
        return Missing("ReadBeaIsTurn", -3, errorText);
    if (!Find(*library, "ReadBeaGetNextObj", reader.getNextObj))
        return Missing("ReadBeaGetNextObj", -4, errorText);
    if (!Find(*library, "ReadBeaGetCurType", reader.getCurType))
        return Missing("ReadBeaGetCurType", -5, errorText);
    if (!Find(*library, "ReadBeaGetCurToolNr", reader.getCurToolNr))
        return Missing("ReadBeaGetCurToolNr", -6, errorText);
    if (!Find(*library, "ReadBeaCloseFile", reader.closeFile))
        return Missing("ReadBeaCloseFile", -7, errorText);
    // ReadBeaGetCurParams is looked up only when withParams is set; otherwise its pointer stays
    // null.
    if (withParams && !Find(*library, "ReadBeaGetCurParams", reader.getCurParams))
        return Missing("ReadBeaGetCurParams", -8, errorText);
    return 1;
}

} // namespace pellor
