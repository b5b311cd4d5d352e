/*
 * Loads shared libraries by device path. The path goes through programPath and toHostPath to a
 * host file, which must be a regular file before dlopen loads it. Library owns the dlopen handle,
 * which unload, move assignment or destruction close exactly once.
 */
#include "platform/library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/device_path.h"

namespace ce {

std::optional<Library> Library::load(const DeviceRoot& root, std::u16string_view path) {
    const auto devicePath = programPath(path);
    if (!devicePath) return std::nullopt;
    const auto host = toHostPath(root, *devicePath);
    struct stat st {};
    // Only a file: dlopen would otherwise search the host's library folders for a missing one.
    if (!host || stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // RTLD_NOW resolves every symbol now, so a missing one fails the load rather than a later
    // call; RTLD_LOCAL keeps its symbols from libraries loaded later.
    void* handle = dlopen(host->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return std::nullopt;
    return Library(handle);
}

std::optional<Library> Library::load(std::u16string_view path) {
    const DeviceRoot* device = currentDevice();
    // With no current device there is nothing to resolve the path against.
    if (device == nullptr) return std::nullopt;
    return load(*device, path);
}

Library::Library(Library&& other) noexcept : handle_(other.handle_) {
    other.handle_ = nullptr;
}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        unload();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Library::~Library() {
    unload();
}

void* Library::symbol(const char* name) const {
    // A null name or an unloaded library gives nullptr without calling dlsym.
    if (handle_ == nullptr || name == nullptr) return nullptr;
    return dlsym(handle_, name);
}

bool Library::unload() {
    if (handle_ == nullptr) return false;
    dlclose(handle_);
    handle_ = nullptr;
    return true;
}

}  // namespace ce
