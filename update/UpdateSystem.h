#pragma once
// What the update run asks of the machine: processes, program starts, waiting, the clock,
// the requirement probes, the network client and the progress window. The program uses
// PlatformUpdateSystem (with its window); tests replace single parts of it.

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace update {

class HttpClient;
class ProgressWindow;
struct HttpTimeouts;

class UpdateSystem {
public:
    virtual ~UpdateSystem() = default;

    virtual void Sleep(int milliseconds) = 0;
    virtual std::time_t Now() = 0;

    // Processes whose executable is the file at the absolute path.
    virtual bool IsProcessRunning(const std::string& executablePath) = 0;
    // Asks them to end, then ends what is left after a wait.
    virtual void KillProcessByPath(const std::string& executablePath) = 0;
    // Starts the program without a shell and without waiting; false when it could not start.
    virtual bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) = 0;

    // The running Windows version as major * 10 + minor; nothing when the build has no such
    // component (then every Windows requirement counts as met).
    virtual std::optional<int> WindowsVersion() = 0;
    // The subkeys of the installed .NET Framework versions; nothing when the build has no such
    // component (then every .NET requirement counts as met).
    virtual std::optional<std::vector<std::string>> NetFrameworkSubkeys() = 0;

    virtual std::unique_ptr<HttpClient> CreateHttpClient(const HttpTimeouts& timeouts) = 0;
    // The progress window of a run outside "/check"; null runs without one.
    virtual std::unique_ptr<ProgressWindow> CreateProgressWindow() = 0;
};

// The machine as it is: platform processes, libcurl, no window (the program adds its own).
class PlatformUpdateSystem : public UpdateSystem {
public:
    void Sleep(int milliseconds) override;
    std::time_t Now() override;
    bool IsProcessRunning(const std::string& executablePath) override;
    void KillProcessByPath(const std::string& executablePath) override;
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) override;
    std::optional<int> WindowsVersion() override;
    std::optional<std::vector<std::string>> NetFrameworkSubkeys() override;
    std::unique_ptr<HttpClient> CreateHttpClient(const HttpTimeouts& timeouts) override;
    std::unique_ptr<ProgressWindow> CreateProgressWindow() override;
};

} // namespace update
