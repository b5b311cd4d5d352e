// Loading a shared library of the device by its path (the editor and the runner bind "Orlavo.dll"
// at run time) and looking up its exports by name.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/result.h"
#include "platform/files/device_root.h"

namespace ce {

// A loaded library. Move-only; unloaded when destroyed or by unload(). Loading the same file
// twice gives two handles on one loaded copy, which stays until both are unloaded.
class Library {
public:
    // Loads the library at a device path (or a bare name in "\Windows", see programPath()) with
    // every symbol bound at once and none made visible to later loads. Invalid for a name that is
    // no library path, NotFound when the file is missing, Refused when it lies outside the device
    // or is no regular file, Damaged when it is not a loadable library (the loader's words).
    static Result<Library> load(const DeviceRoot& root, std::u16string_view path);

    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();

    bool loaded() const { return handle_ != nullptr; }

    // The address of an export; nullptr when there is none or the library is unloaded.
    void* symbol(const char* name) const;

    // An export as a function pointer of the given type, e.g. function<int()>("CalculateEvents").
    template <typename Signature>
    Signature* function(const char* name) const {
        return reinterpret_cast<Signature*>(symbol(name));
    }

    // Unloads now (the library's own unload code runs here); true when it was loaded.
    bool unload();

private:
    explicit Library(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
};

}  // namespace ce
