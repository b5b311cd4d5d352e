// The start-up shortcut that makes the device run the shared boot check at every boot. A shortcut
// file is the platform's: in the ANSI code page (UTF-8 on this device) and without a line end, the
// number of characters of the quoted target, "#", and the target in double quotes ("50#\"\\...\""
// for a 48-character path).
#pragma once

#include <string>
#include <string_view>

#include "platform/files/device_root.h"

namespace orlavo::setup {

// The shortcut file's bytes for a target path.
std::string shortcutText(std::u16string_view target);

// Creates or replaces the shortcut file. False when it cannot be written (for instance when the
// start-up folder does not exist).
[[nodiscard]] bool writeShortcut(const ce::DeviceRoot& root, std::u16string_view shortcut,
                                 std::u16string_view target);

}  // namespace orlavo::setup
