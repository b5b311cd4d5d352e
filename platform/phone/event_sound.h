// The event sounds of the OS services library: play the sound of a sound category and stop the
// sounds of a category. "\Windows\OSSVCS.DLL" exports these by name; this is their body.
//
// A category is described in the registry (HKEY_CURRENT_USER): "ControlPanel\Sounds\<category>"
// holds "Sound" (the sound file) and "Category", "ControlPanel\SoundCategories\<category>" holds
// "Script", "InitVol" and "AttenuationCategory". Playing logs kind "sound" with "action" "play"
// and what the category says; stopping a category that plays logs "action" "stop".
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files/device_root.h"

namespace ce {

inline constexpr std::int32_t kEventSoundError = static_cast<std::int32_t>(0x80004005);

// 0 on success; an error for an empty category or one the registry does not describe.
std::int32_t playEventSound(const DeviceRoot& root, std::u16string_view category,
                            std::uint32_t flags);
// 0, also when nothing of the category plays.
std::int32_t stopEventSounds(const DeviceRoot& root, std::u16string_view category);

}  // namespace ce
