#pragma once
// Shared libraries of the installation, loaded by the name the program uses
// ("zekpp.dll") from the program folder only: the absolute path there is
// opened (never a search path), with every symbol bound at once.
//
// A library once loaded stays loaded until the process ends (nothing unloads
// it), so function pointers taken from it stay valid.
//
//   platform::DynamicLibrary lib;
//   if (!lib.load("zekpp.dll")) show(lib.errorText());
//   auto fn = lib.function<int (*)(const char*)>("CreateBeaFile");
//   if (!fn) show(lib.errorText());
//
//   // or once per process, shared by every caller:
//   std::string error;
//   platform::DynamicLibrary* zekpp = platform::DynamicLibrary::loadOnce("zekpp.dll", &error);

#include <string>
#include <string_view>

namespace platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    ~DynamicLibrary() = default; // the library stays loaded

    // Loads the library named as the program names it (mapped through
    // installedFileName) from the program folder. False with errorText() set
    // when the name is not a plain file name or the file cannot be loaded.
    bool load(std::string_view name);
    // Loads a library by absolute path (for tests and the few callers that
    // already hold a checked path); a relative path is refused.
    bool loadPath(const std::string& absolutePath);

    bool isLoaded() const { return handle_ != nullptr; }
    // The absolute path of the loaded (or last tried) file.
    const std::string& path() const { return path_; }
    // The reason of the last failure of load, loadPath or symbol.
    const std::string& errorText() const { return error_; }

    // The address of an exported symbol; null with errorText() set when the
    // library is not loaded or lacks it.
    void* symbol(const char* name);
    template <class F>
    F function(const char* name)
    {
        return reinterpret_cast<F>(symbol(name));
    }

    // The process-wide copy of a library by the program's name: loaded at the
    // first successful call and handed out again afterwards. Null with *error
    // set (when error is given) when it cannot be loaded; a failure is not
    // remembered, so a later call tries again.
    static DynamicLibrary* loadOnce(std::string_view name, std::string* error = nullptr);

private:
    void* handle_ = nullptr;
    std::string path_;
    std::string error_;
};

} // namespace platform
