// The start-up folder "\Windows\StartUp": at every boot the device starts the target of each
// shortcut ("*.lnk") in it. A shortcut's text is the platform's "%d#\"%s\"": the number of
// characters of the quoted target, "#", and the target's device path in double quotes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/device_root.h"

namespace orlavo::device {

inline constexpr std::u16string_view kStartupFolder = u"\\Windows\\StartUp";

// The target of a shortcut's text; nullopt unless the text is exactly the format above (one line
// end after it is allowed) with a count that matches, and the target is an absolute device path
// without quotes or control characters. Text that is not valid UTF-8 is refused.
std::optional<std::u16string> parseStartupShortcut(std::string_view text);

// The targets of the start-up folder's shortcuts, in the folder's name order; malformed,
// unreadable or oversized shortcuts are left out.
std::vector<std::u16string> startupTargets(const ce::DeviceRoot& root);

}  // namespace orlavo::device
