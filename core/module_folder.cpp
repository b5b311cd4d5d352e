/*
 * Derives the program's folder from its own module path, tests device paths by their attributes,
 * and starts the help viewer with the help folder put before the reference.
 */
#include "core/module_folder.h"

#include "platform/files/device_files.h"
#include "platform/files/device_path.h"
#include "platform/files/module_path.h"

namespace orlavo {

std::optional<std::u16string> moduleFolderOf(std::u16string_view modulePath) {
    auto folder = ce::parentFolder(modulePath);
    // An empty folder part is reported as nullopt, never as an empty folder.
    if (folder.empty()) return std::nullopt;
    return folder;
}

std::optional<std::u16string> moduleFolder() {
    const auto self = ce::modulePath();
    if (!self) return std::nullopt;
    return moduleFolderOf(*self);
}

namespace {

// Attributes that could not be read (nullopt) mean nothing is there, so both tests answer false.
bool isFile(std::optional<std::uint32_t> attributes) {
    return attributes && (*attributes & ce::kFileAttributeDirectory) == 0;
}

bool isFolder(std::optional<std::uint32_t> attributes) {
    return attributes && (*attributes & ce::kFileAttributeDirectory) != 0;
}

}  // namespace

bool fileExists(const ce::DeviceRoot& device, std::u16string_view path) {
    return !path.empty() && isFile(ce::fileAttributes(device, path));
}

bool folderExists(const ce::DeviceRoot& device, std::u16string_view path) {
    return !path.empty() && isFolder(ce::fileAttributes(device, path));
}

ce::Result<ce::Process> startHelpViewer(ce::Device& device, std::u16string_view reference) {
    std::u16string commandLine(kHelpFolder);
    // With the reference "help.html#_Schedule", the command line becomes
    // "\windows\help.html#_Schedule".
    commandLine += reference;
    return ce::startProcess(device, kHelpViewer, commandLine);
}

void showHelp(ce::Device& device, std::u16string_view reference) {
    // The viewer runs on alone once detached; a start that failed is skipped without notice.
    if (auto viewer = startHelpViewer(device, reference)) viewer->detach();
}

}  // namespace orlavo
