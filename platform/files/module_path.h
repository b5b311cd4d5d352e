// Where a running module lies on its device: the program's own file, and the file of a loaded
// library (the engine derives its whole identity from its own path).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ce {

// The running program's own device path ("\Program Files\Orlavo\OrlavoUtil.exe"), relative to
// the fs/ of the device that holds it; nullopt when the program lies inside no device.
std::optional<std::u16string> modulePath();

// The device path of the loaded file (the program or a shared library) that contains `address`,
// e.g. the address of one of a library's own functions; nullopt when no loaded file contains it
// or that file lies inside no device.
std::optional<std::u16string> modulePathOf(const void* address);

// The real host file (absolute, links resolved) of the loaded program or library that contains
// `address`, also for a library loaded by a relative path or through a descriptor;
// nullopt when no loaded file contains it.
std::optional<std::filesystem::path> loadedFileOf(const void* address);

}  // namespace ce
