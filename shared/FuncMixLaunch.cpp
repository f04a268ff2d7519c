// FuncMix: the program launcher and the character map.

#include <unistd.h>

#include "platform/MessageHook.h"
#include "platform/Process.h"
#include "platform/TextCodec.h"
#include "shared/CRegistry.h"
#include "shared/FuncMix.h"
#include "shared/Launchers.h"
#include "shared/TextFormat.h"

namespace FuncMix {

namespace {

// The start-failure texts (not translated); nullptr: no text, no message.
const wchar_t* startFailureText(platform::StartError error)
{
    // Each text carries one %s, which RunProgram fills with the file name. None and Other give
    // nullptr, so those failures pass without a box.
    switch (error) {
    case platform::StartError::OutOfResources:
        return L"The operating system is out of memory or resources %s";
    case platform::StartError::FileNotFound:
        return L"The specified file was not found %s";
    case platform::StartError::PathNotFound:
        return L"The specified path was not found %s";
    case platform::StartError::AccessDenied:
        return L"The operating system denied access to the specified file %s";
    case platform::StartError::NotEnoughMemory:
        return L"There was not enough memory to complete the operation %s";
    case platform::StartError::BadFormat:
        return L"The .exe file is invalid (non-Microsoft Win32 .exe or error in .exe image) %s";
    case platform::StartError::SharingViolation:
        return L"A sharing violation occurred %s";
    case platform::StartError::None:
    case platform::StartError::Other:
        break;
    }
    return nullptr;
}

// Set through shared::SetCharacterMapProgram. While it is empty, characterMapProgram searches the
// fixed candidates instead.
std::string g_characterMapProgram;

// The character map of this machine, by absolute path.
std::string characterMapProgram()
{
    if (!g_characterMapProgram.empty())
        return g_characterMapProgram;
    // The first candidate the process may execute wins. When none can be executed, the first path
    // is returned anyway, and the failed start is left to RunProgram's message.
    for (const char* candidate : {"/usr/bin/gucharmap", "/usr/local/bin/gucharmap", "/bin/gucharmap"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return "/usr/bin/gucharmap";
}

} // namespace

int RunProgram(const std::string& file, const std::string& parameters, int wait, std::uint32_t* exitCode,
               int timeoutMilliseconds, int* userWaits)
{
    // Any wait value other than 0 or 1 starts nothing and returns 0.
    if (wait != 0 && wait != 1)
        return 0;
    std::vector<std::string> arguments;
    // The parameters go over as a single argument and are never split at blanks. An empty text
    // adds no argument at all.
    if (!parameters.empty())
        arguments.push_back(parameters);
    platform::StartOptions options;
    options.wait = (wait == 1);
    options.timeoutMilliseconds = timeoutMilliseconds;
    options.tellsUserWaits = userWaits != nullptr;
    const platform::ProcessResult result = platform::startProgram(file, arguments, options);
    if (!result.started) {
        if (const wchar_t* text = startFailureText(result.error))
            platform::showMessageBox(shared::FormatTextW(text, {platform::utf8ToWide(file)}));
        return 0;
    }
    // The exit code is written only after a waited run; a run that went past timeoutMilliseconds
    // reports kRunTimedOut instead. userWaits is written after any started run.
    if (wait == 1 && exitCode)
        *exitCode = result.timedOut ? kRunTimedOut : static_cast<std::uint32_t>(result.exitCode);
    if (userWaits)
        *userWaits = result.userWaits;
    return 1;
}

void ShowCharacterMap(std::string& font)
{
    if (font.empty())
        font = "Arial";
    // The font is stored before the map starts and read back after the run, so whatever value the
    // store then holds is copied into the caller's font.
    CRegistry registry(CRegistry::RootKey::CurrentUser);
    registry.SetString(font.c_str());
    registry.WriteFontValue();
    // The character map opens with the font (its --font option).
    std::uint32_t exitCode = 0;
    // The font name is taken as Windows-1252 and passed as UTF-8. The run is waited for, so the
    // read-back below comes only after it has ended.
    RunProgram(characterMapProgram(), "--font=" + platform::wideToUtf8(platform::cp1252ToWide(font)), 1, &exitCode);
    registry.ReadFontValue(font);
}

} // namespace FuncMix

namespace shared {

void SetCharacterMapProgram(const std::string& path)
{
    FuncMix::g_characterMapProgram = path;
}

} // namespace shared
