/*
 * Opens shared libraries by absolute path with dlopen, looks up symbols with dlsym, and keeps the
 * last failure as text. load maps a program name through programFilePath and refuses a name it
 * cannot map; loadPath does the opening. loadOnce keeps one instance per mapped path in a static
 * map under a mutex, so repeated calls hand out the same pointer. Nothing calls dlclose, so
 * handles outlive moves and destruction.
 */
#include "platform/DynamicLibrary.h"

#include "platform/ProgramFolder.h"

#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)), error_(std::move(other.error_))
{
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
    return *this;
}

bool DynamicLibrary::load(std::string_view name)
{
    std::string path = programFilePath(name);
    if (path.empty()) {
        handle_ = nullptr;
        path_.clear();
        error_ = "Cannot load library \"" + std::string(name) + "\": not a file name of the program folder";
        return false;
    }
    return loadPath(path);
}

bool DynamicLibrary::loadPath(const std::string& absolutePath)
{
    // Cleared first so a failed call leaves isLoaded() false, while path_ still names the path
    // that was tried.
    handle_ = nullptr;
    path_ = absolutePath;
    if (absolutePath.empty() || absolutePath.front() != '/') {
        error_ = "Cannot load library \"" + absolutePath + "\": not an absolute path";
        return false;
    }
    ::dlerror();
    // The dlerror() call just before cleared any old message, so the reason read below belongs to
    // this open; RTLD_NOW binds every symbol at once.
    handle_ = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = ::dlerror();
        error_ = "Cannot load library " + absolutePath + (reason ? std::string(": ") + reason : std::string());
        return false;
    }
    error_.clear();
    return true;
}

void* DynamicLibrary::symbol(const char* name)
{
    if (!handle_) {
        error_ = std::string("Function ") + name + " not found: library not loaded";
        return nullptr;
    }
    ::dlerror();
    void* address = ::dlsym(handle_, name);
    if (!address) {
        error_ = std::string("Function ") + name + " not found in " + path_;
        return nullptr;
    }
    return address;
}

DynamicLibrary* DynamicLibrary::loadOnce(std::string_view name, std::string* error)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<DynamicLibrary>> loaded;
    std::lock_guard<std::mutex> lock(mutex);
    // The same mapping load uses, so the key is the path actually opened; an empty key skips the
    // lookup, and load then fails.
    std::string key = programFilePath(name);
    if (!key.empty()) {
        auto it = loaded.find(key);
        if (it != loaded.end())
            return it->second.get();
    }
    auto library = std::make_unique<DynamicLibrary>();
    if (!library->load(name)) {
        if (error)
            *error = library->errorText();
        return nullptr;
    }
    DynamicLibrary* result = library.get();
    loaded.emplace(key, std::move(library));
    return result;
}

} // namespace platform
