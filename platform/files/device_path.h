// Device paths: what the programs of a device use to name its files, such as
// "\Program Files\Orlavo\storage.dat". They are absolute, "\"-separated UTF-16 strings, matched
// without regard to case per component against what exists, and live below <root>/fs on the host.
// A device path never reaches outside fs/: "." and ".." components, NUL, "/" inside a component
// and symbolic links leading out are refused.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/device_root.h"

namespace ce {

inline constexpr char16_t kPathSeparator = u'\\';

// True when `folder` holds device.db and fs/.
bool isDeviceRoot(const std::filesystem::path& folder);

// The device whose fs/ holds `hostPath` (the nearest one when devices are nested); symbolic links
// are resolved first. nullopt when the path lies inside no device.
std::optional<DeviceRoot> deviceRootOf(const std::filesystem::path& hostPath);

// The host file a device path names. Each component takes the spelling of an existing entry that
// matches it without regard to case (an exact match wins); components that do not exist yet keep
// the spelling given, so a new file is created as named. Empty components ("\\", a trailing "\")
// are skipped; "\" is fs/ itself. nullopt for a path that is not absolute or would leave fs/.
std::optional<std::filesystem::path> toHostPath(const DeviceRoot& root,
                                                std::u16string_view devicePath);

// Where a device path leads at this moment: fs/ and the file's place below it, both with every
// symbolic link resolved, so that opening `below` relative to `fsDir` follows no link unless one
// was put there since. `below` is empty for "\" itself. nullopt where toHostPath refuses the path.
struct ResolvedDevicePath {
    std::filesystem::path fsDir;
    std::filesystem::path below;
};
std::optional<ResolvedDevicePath> resolveDevicePath(const DeviceRoot& root,
                                                    std::u16string_view devicePath);

// The device path of a host file inside root's fs/ (symbolic links resolved); "\" for fs/
// itself. nullopt when the file lies outside fs/ or a name cannot be written as a device name.
std::optional<std::u16string> toDevicePath(const DeviceRoot& root,
                                           const std::filesystem::path& hostPath);

// The device path that a program or library name given to the platform stands for: an absolute
// path as it is, a bare file name ("peghelp.exe") in "\Windows", the folder of the platform's own
// programs; nullopt for an empty name or a relative path with folders.
std::optional<std::u16string> programPath(std::u16string_view name);

// The folder part of a path up to and including its last "\" ("\a\b.exe" -> "\a\"); empty when
// the path has no "\".
std::u16string parentFolder(std::u16string_view path);

// The last component, ignoring one trailing "\" ("\a\b.exe" -> "b.exe", "\a\b\" -> "b").
std::u16string lastComponent(std::u16string_view path);

// `folder` and `name` with exactly one "\" between them.
std::u16string joinPath(std::u16string_view folder, std::u16string_view name);

}  // namespace ce
