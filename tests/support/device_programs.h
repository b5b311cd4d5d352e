// Whether a program of a device runs: one whose executable lies in the device's file system
// folder. The installation starts the runner on its own; a test that must not meet it waits until
// no program of the device runs.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace orlavo::test {

inline bool programOfDeviceRuns(const std::filesystem::path& fsDir) {
    const std::string prefix = std::filesystem::weakly_canonical(fsDir).string() + "/";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const auto exe = std::filesystem::read_symlink(entry.path() / "exe", ec);
        if (!ec && exe.string().rfind(prefix, 0) == 0) return true;
    }
    return false;
}

}  // namespace orlavo::test
