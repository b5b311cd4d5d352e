// A throw-away device for the targets whose input arrives as a file of the device: made on first
// use below TMPDIR with the product's folder and the named-object folder, removed when the
// process ends normally (scripts/run-fuzz.sh removes its whole TMPDIR after a crash).
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "platform/device/device.h"
#include "platform/files/device_root.h"

namespace orlavo::fuzz {

class ScratchDevice {
  public:
    ScratchDevice() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orlavo-fuzz-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        std::filesystem::create_directories(path_ / "fs" / "Program Files" / "Orlavo");
        std::filesystem::create_directories(path_ / ".ipc");
        // Empty: nothing the targets run reads it, but a Device opens only a device root.
        std::ofstream(path_ / "device.db").flush();
    }
    ~ScratchDevice() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDevice(const ScratchDevice&) = delete;
    ScratchDevice& operator=(const ScratchDevice&) = delete;

    ce::DeviceRoot root() const { return ce::DeviceRoot(path_); }
    // The device as a tool opens it; opened on first use.
    ce::Device& device() const {
        if (!device_) {
            auto opened = ce::Device::open(path_);
            if (!opened) std::abort();
            device_.emplace(std::move(*opened));
        }
        return *device_;
    }

    // The host file of a file in the product's folder "\Program Files\Orlavo".
    std::filesystem::path productFile(const std::string& name) const {
        return path_ / "fs" / "Program Files" / "Orlavo" / name;
    }

  private:
    std::filesystem::path path_;
    mutable std::optional<ce::Device> device_;
};

inline void writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

inline std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace orlavo::fuzz
