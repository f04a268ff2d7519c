#pragma once
// Shared helpers of the updater tests: a program folder of its own, a machine whose processes,
// starts and versions are scripted, a progress window that records, and an Ed25519 signer.

#include "update/HttpClient.h"
#include "update/ProgressWindow.h"
#include "update/UpdateSystem.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace update_test {

// A fresh folder below the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // The folder with a trailing "/".
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

class FakeWindow : public update::ProgressWindow {
public:
    void SetStatusCaption(const std::string& text) override { status.push_back(text); }
    void Show() override { shown = true; }
    void Close() override { closed = true; }
    void ProcessMessages() override
    {
        ++pumps;
        if (onPump)
            onPump(*this);
    }

    std::vector<std::string> status, files, titles;
    bool shown = false, closed = false;
    int pumps = 0;
    std::function<void(FakeWindow&)> onPump;

protected:
    void ShowFileCaption(const std::string& text) override { files.push_back(text); }
    void ShowProgress(int, int) override {}
    void ShowApplicationTitle(const std::string& text) override { titles.push_back(text); }
};

class FakeSystem : public update::PlatformUpdateSystem {
public:
    void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }
    std::time_t Now() override { return 1700000000; }
    bool IsProcessRunning(const std::string& path) override
    {
        checked.push_back(path);
        if (runningChecksLeft > 0 && running.count(path)) {
            --runningChecksLeft;
            return true;
        }
        return false;
    }
    void KillProcessByPath(const std::string& path) override { killed.push_back(path); }
    // Every contact goes through a client made here: none made, none contacted.
    std::unique_ptr<update::HttpClient> CreateHttpClient(const update::HttpTimeouts& timeouts) override
    {
        ++httpClientsCreated;
        return PlatformUpdateSystem::CreateHttpClient(timeouts);
    }
    int httpClientsCreated = 0;
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) override
    {
        started.push_back({program, arguments});
        return true;
    }
    std::optional<int> WindowsVersion() override { return windowsVersion; }
    std::optional<std::vector<std::string>> NetFrameworkSubkeys() override { return netSubkeys; }
    std::unique_ptr<update::ProgressWindow> CreateProgressWindow() override
    {
        auto window = std::make_unique<FakeWindow>();
        window->onPump = onPump;
        lastWindow = window.get();
        ++windowsCreated;
        return window;
    }

    struct Start {
        std::string program;
        std::vector<std::string> arguments;
    };
    std::vector<int> sleeps;
    std::vector<std::string> checked, killed;
    std::set<std::string> running;
    int runningChecksLeft = 0;
    std::vector<Start> started;
    std::optional<int> windowsVersion;
    std::optional<std::vector<std::string>> netSubkeys;
    std::function<void(FakeWindow&)> onPump;
    FakeWindow* lastWindow = nullptr;  // valid only while the run keeps its window
    int windowsCreated = 0;
};

// An Ed25519 key pair made for the test.
class Signer {
public:
    Signer();
    ~Signer();
    Signer(const Signer&) = delete;
    Signer& operator=(const Signer&) = delete;
    std::string PublicKeyPem() const;
    // The 64-byte detached signature of the bytes.
    std::string Sign(const std::string& bytes) const;

private:
    void* key_ = nullptr;
};

// Four bytes that, appended to the prefix, make the CRC-32 of the whole the wanted value.
std::string CrcForgeSuffix(const std::string& prefix, std::uint32_t wanted);

} // namespace update_test
