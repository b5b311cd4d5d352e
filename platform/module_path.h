// Where a running module lies on its device: the program's own file, and the file of a loaded
// library (the engine derives its whole identity from its own path).
#pragma once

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

}  // namespace ce
