/*
 * Binds the update run's machine interface to the real system: the standard library's sleep and
 * clock, the platform process functions, and a libcurl client built with the run's timeouts.
 * Neither requirement probe exists in this build, so both return nothing and every Windows and
 * .NET requirement counts as met. No progress window is made here; the program's QtUpdateSystem
 * overrides CreateProgressWindow to supply the Qt one.
 */
#include "update/UpdateSystem.h"

#include "update/CurlHttpClient.h"
#include "update/ProgressWindow.h"

#include "platform/Process.h"

#include <chrono>
#include <thread>

namespace update {

void PlatformUpdateSystem::Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::time_t PlatformUpdateSystem::Now()
{
    return std::time(nullptr);
}

bool PlatformUpdateSystem::IsProcessRunning(const std::string& executablePath)
{
    return !platform::findProcessesByPath(executablePath).empty();
}

void PlatformUpdateSystem::KillProcessByPath(const std::string& executablePath)
{
    platform::endProcessesByPath(executablePath, 3000);
}

bool PlatformUpdateSystem::StartProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    platform::StartOptions options;
    // Not waiting lets the updater go on, or exit, while the started program keeps running.
    options.wait = false;
    return platform::startProgram(program, arguments, options).started;
}

std::optional<int> PlatformUpdateSystem::WindowsVersion()
{
    return std::nullopt;
}

std::optional<std::vector<std::string>> PlatformUpdateSystem::NetFrameworkSubkeys()
{
    return std::nullopt;
}

std::unique_ptr<HttpClient> PlatformUpdateSystem::CreateHttpClient(const HttpTimeouts& timeouts)
{
    return std::make_unique<CurlHttpClient>(timeouts);
}

std::unique_ptr<ProgressWindow> PlatformUpdateSystem::CreateProgressWindow()
{
    return nullptr;
}

} // namespace update
