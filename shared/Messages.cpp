/*
 * Routes every box through platform::showMessageBox or showMessageBoxA; the wide pair always sets
 * kCaption, the narrow pair passes an empty caption, and each Yes/No box yields true only when the
 * hook returns IDYES.
 */
#include "shared/Messages.h"

#include "platform/MessageHook.h"

namespace {
const wchar_t* const kCaption = L"Tarnvik";
}

void ShowInfoBoxW(const std::wstring& text)
{
    platform::showMessageBox(text, kCaption, platform::MB_OK | platform::MB_ICONINFORMATION);
}

bool AskYesNoW(const std::wstring& text)
{
    return platform::showMessageBox(text, kCaption, platform::MB_YESNO | platform::MB_ICONINFORMATION) ==
           platform::IDYES;
}

namespace shared {

void ShowMessage(const std::string& text)
{
    platform::showMessageBoxA(text, {}, platform::MB_OK);
}

bool AskYesNo(const std::string& text)
{
    return platform::showMessageBoxA(text, {}, platform::MB_YESNO | platform::MB_ICONINFORMATION) ==
           platform::IDYES;
}

} // namespace shared
