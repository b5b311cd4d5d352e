// Making a new device root: the platform's folders, device.db with the registry values of a new
// phone, the device key, and whatever the device's parts add through their create hooks.
#pragma once

#include <filesystem>
#include <string>

namespace orlavo::device {

// The folders of a new device's file system, as device paths.
inline constexpr const char16_t* kDeviceFolders[] = {
    u"\\Windows", u"\\Windows\\StartUp", u"\\Program Files", u"\\My Documents", u"\\Temp"};

// Builds the device in a private folder beside `dir` and moves it into place at the end, so a
// failed or concurrent creation never leaves a half-made device. `dir` must not exist or be an
// empty folder. On failure `error` says why in one line.
[[nodiscard]] bool createDevice(const std::filesystem::path& dir, std::string& error);

}  // namespace orlavo::device
