// Message boxes of programs that have no window of their own (the setup library, which the
// device's installer runs). The simulated device has no screen for them: a message box is written
// to the process's standard error as "caption: text" and answered at once with OK, so the user of
// the tool that runs the program (the installer's output, a test) reads it.
#pragma once

#include <cstdint>
#include <string_view>

namespace ce {

// The platform's style bits that matter here: the buttons and the icon are not shown.
inline constexpr std::uint32_t kMessageBoxOk = 0x00;
inline constexpr std::uint32_t kMessageBoxIconError = 0x10;
inline constexpr std::uint32_t kMessageBoxIconExclamation = 0x30;

inline constexpr int kMessageBoxResultOk = 1;

// `parent` is the window the box would belong to (none on this device). Returns the button
// chosen: always OK.
int messageBox(const void* parent, std::u16string_view text, std::u16string_view caption,
               std::uint32_t style);

}  // namespace ce
