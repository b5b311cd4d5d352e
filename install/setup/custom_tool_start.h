// Running the product's custom tool after installation and before removal.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/device/device.h"

namespace orlavo::setup {

inline constexpr std::uint32_t kCustomToolWaitMs = 3000;
inline constexpr std::u16string_view kCustomToolInstall = u"/A=\"install\"";
inline constexpr std::u16string_view kCustomToolUninstall = u"/A=\"uninstall\"";

// Starts the tool with the command line when its file exists, waits for it up to
// kCustomToolWaitMs and tells the device's windows that settings changed. The tool's outcome,
// and a failed start, are not reported: they never change what the setup library answers.
void runCustomTool(ce::Device& device, std::u16string_view tool, std::u16string_view commandLine);

}  // namespace orlavo::setup
