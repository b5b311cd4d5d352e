// The running program's own folder, file and folder tests on device paths, and the help viewer.
// Every file of the product (the language file, the store, "sync.tmp", "Notify.wav", the engine
// library) is found through the module folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/device/device.h"
#include "platform/files/device_root.h"
#include "platform/files/process.h"

namespace orlavo {

// The device path of the running program's folder with its trailing "\"
// ("\Program Files\Orlavo\"); nullopt when the program lies inside no device.
std::optional<std::u16string> moduleFolder();

// The folder part of a module path, up to and including its last "\"; nullopt when the path has
// no "\".
std::optional<std::u16string> moduleFolderOf(std::u16string_view modulePath);

// True when the path is not empty, names something that exists, and that is not a folder.
bool fileExists(const ce::DeviceRoot& device, std::u16string_view path);
// True when the path is not empty and names an existing folder.
bool folderExists(const ce::DeviceRoot& device, std::u16string_view path);

// The platform's help viewer and the folder it expects the help file in.
inline constexpr std::u16string_view kHelpViewer = u"peghelp.exe";
inline constexpr std::u16string_view kHelpFolder = u"\\windows\\";

// Starts the help viewer at `reference` (the help file name, optionally with an anchor such as
// "help.html#_Schedule"), not waiting for it; the cause when it cannot be started.
ce::Result<ce::Process> startHelpViewer(ce::Device& device, std::u16string_view reference);
// The same without a handle: a viewer that cannot be started is ignored.
void showHelp(ce::Device& device, std::u16string_view reference);

}  // namespace orlavo
