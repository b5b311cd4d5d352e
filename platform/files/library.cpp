#include "platform/files/library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files/device_path.h"
#include "platform/files/file_open.h"
#include "platform/base/no_destructor.h"
#include "platform/base/text.h"

namespace ce {

namespace {

// A library is loaded from a descriptor of its file opened beneath the device's fs/, through that
// descriptor's name in /proc/self/fd, so the path is walked once and nothing swapped in later can
// be loaded instead. The loader names the loaded copy after that /proc entry (the library's own
// code resolves it to the real file), and a later load of the same file adds its own entry to the
// copy's names. Every such descriptor therefore stays open for as long as the copy is loaded: a
// number freed earlier would be taken by the next open, and loading another library by that name
// would give this copy.
struct OpenCopy {
    std::vector<UniqueFd> names;
    int handles = 0;
};

struct OpenCopies {
    std::mutex mutex;
    std::map<void*, OpenCopy> byHandle;
};

OpenCopies& openCopies() {
    static NoDestructor<OpenCopies> copies;
    return *copies;
}

}  // namespace

Result<Library> Library::load(const DeviceRoot& root, std::u16string_view path) {
    const auto devicePath = programPath(path);
    if (!devicePath) return Error::of(Errc::Invalid, toUtf8(path), "is no library path");
    // Only a regular file of the device: dlopen would otherwise search the host's library folders
    // for a missing one.
    UniqueFd fd = openDeviceFile(root, *devicePath, O_RDONLY);
    if (!fd) return deviceFileError(*devicePath, errno);
    const std::string name = "/proc/self/fd/" + std::to_string(fd.get());

    OpenCopies& copies = openCopies();
    // Held across dlopen: a handle closed meanwhile must not free a descriptor number that the
    // loader is about to name a copy after.
    std::lock_guard lock(copies.mutex);
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        return Error::of(Errc::Damaged, toUtf8(*devicePath),
                         why != nullptr ? why : "is not a loadable library");
    }
    OpenCopy& copy = copies.byHandle[handle];
    ++copy.handles;
    copy.names.push_back(std::move(fd));
    return Library(handle);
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
    if (handle_ == nullptr || name == nullptr) return nullptr;
    return dlsym(handle_, name);
}

bool Library::unload() {
    if (handle_ == nullptr) return false;
    OpenCopies& copies = openCopies();
    std::lock_guard lock(copies.mutex);
    dlclose(handle_);
    const auto copy = copies.byHandle.find(handle_);
    if (copy != copies.byHandle.end() && --copy->second.handles == 0) copies.byHandle.erase(copy);
    handle_ = nullptr;
    return true;
}

}  // namespace ce
