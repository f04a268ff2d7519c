/*
 * Shows the library's messages through the host callback when one is set, with the text and the
 * caption "pellor" widened from Windows-1252. Otherwise it uses the platform's narrow message box.
 * The callback stays until it is replaced, and null brings back the platform path.
 */
#include "pellor/PellorMessages.h"

#include "platform/MessageHook.h"
#include "platform/TextCodec.h"

#include <string>

namespace pellor {

namespace {

MessageBoxCallback g_callback = nullptr;

constexpr std::string_view kCaption = "pellor";

} // namespace

void SetMessageBoxCallback(MessageBoxCallback callback)
{
    g_callback = callback;
}

int ShowMessage(std::string_view text, unsigned int flags)
{
    if (g_callback) {
        const std::wstring wide = platform::cp1252ToWide(text);
        const std::wstring caption = platform::cp1252ToWide(kCaption);
        return g_callback(wide.c_str(), caption.c_str(), flags);
    }
    return platform::showMessageBoxA(text, kCaption, flags);
}

} // namespace pellor
