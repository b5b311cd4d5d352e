// Placing the shared boot check program: one copy serves every product, so a package never
// replaces a newer copy that another product installed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/files/device_root.h"
#include "platform/files/file_version.h"

namespace orlavo::setup {

// Whether the existing shared program is kept rather than replaced by the package's. Compared are
// the most significant 32 bits of the file versions (major, then minor); an existing version that
// cannot be read counts as 0, a package version that cannot be read as the highest possible, so
// an unreadable file is always replaced and an unreadable package is always copied.
bool keepsExistingCheckProgram(const std::optional<ce::FileVersion>& existing,
                               const std::optional<ce::FileVersion>& package);

// Copies the package's check program to the shared one unless keepsExistingCheckProgram says the
// existing one stays, creating the shared folder and its parents when missing. False when the
// copy was needed and failed.
[[nodiscard]] bool placeSharedCheckProgram(const ce::DeviceRoot& root,
                                           std::u16string_view packageProgram,
                                           std::u16string_view sharedFolder,
                                           std::u16string_view sharedProgram);

}  // namespace orlavo::setup
