// Throw-away places for one test: a temporary folder, and a device root inside one. Both are
// removed with everything in them when the test lets go of them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/device.h"
#include "platform/files/device_root.h"

namespace orlavo::test {

// A folder of its own below the system's temporary folder (TMPDIR), named <prefix>-XXXXXX.
class TempFolder {
  public:
    explicit TempFolder(std::string_view prefix = "orlavo-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when the folder could not be made (the test has failed then).
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    // The names of the entries in the folder, in no particular order.
    std::vector<std::string> names() const;

  private:
    std::filesystem::path path_;
};

// `cedevice create` run as a program: the built tool's host path.
struct CreatedBy {
    std::filesystem::path cedevice;
};

// What a device root starts with.
enum class RootStart {
    kEmpty,       // an empty folder, for the test to make in it what it needs
    kRecognised,  // fs/ and an empty device.db: what the platform takes for a device root
};

// A device root at <folder>/dev, where <folder> is a temporary folder of its own that keeps
// whatever the test puts beside the device (a program's output, packages to install).
class TempDevice {
  public:
    explicit TempDevice(RootStart start = RootStart::kRecognised);
    // A device as `cedevice create` makes one; a failed test when the tool fails.
    explicit TempDevice(const CreatedBy& tool);
    TempDevice(const TempDevice&) = delete;
    TempDevice& operator=(const TempDevice&) = delete;

    // The device root.
    const std::filesystem::path& path() const { return path_; }
    ce::DeviceRoot root() const { return ce::DeviceRoot(path_); }
    // The device as a tool opens it by its path; opened on first use.
    ce::Device& device() const;
    // The temporary folder the root lies in.
    const std::filesystem::path& folder() const { return folder_.path(); }

    // A host path below the root's fs/, given with "/" separators; fs/ itself when empty.
    std::filesystem::path fs(std::string_view relative = {}) const;
    // Makes a folder below the root (".ipc", "fs/Program Files/Orlavo") with its parents.
    std::filesystem::path makeFolder(std::string_view relative) const;
    // Writes a file below fs/, making its folders.
    void write(std::string_view relative, std::string_view content) const;
    // Copies a host file (a built program or library) below fs/, keeping its mode.
    void install(const std::filesystem::path& from, std::string_view relative) const;

  private:
    TempFolder folder_;
    std::filesystem::path path_;
    mutable std::optional<ce::Device> device_;
};

}  // namespace orlavo::test
