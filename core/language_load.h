// Loading the editor's language texts: "local.dat" beside the program, in the section of the
// device's language.
#pragma once

#include <string_view>

#include "core/string_table.h"
#include "platform/files/device_root.h"
#include "platform/store/registry.h"

namespace orlavo {

inline constexpr std::u16string_view kLanguageFile = u"local.dat";

// Fills `table` from kLanguageFile in `moduleFolder` (a device path with its trailing "\"). The
// section is the one of the device's language ("[English]"), or "[Default]" when the locale
// cannot tell the language. Fails, leaving the table empty, when the file cannot be read; fails
// with the entries read so far when memory runs out.
[[nodiscard]] bool loadLanguageTable(StringTable& table, const ce::DeviceRoot& device,
                                     ce::Registry& registry, std::u16string_view moduleFolder);

}  // namespace orlavo
