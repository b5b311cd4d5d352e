// A throw-away device root for one test: <tmp>/fs-XXXXXX with fs/ and an empty device.db.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/device.h"
#include "tests/common/open_device.h"
#include "platform/files/device_root.h"

namespace orlavo::test {

class TempDevice {
public:
    TempDevice() {
        std::string templ = (std::filesystem::temp_directory_path() / "orlavo-fs-XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = templ;
        std::filesystem::create_directories(path_ / "fs");
        std::ofstream(path_ / "device.db").flush();
    }
    TempDevice(const TempDevice&) = delete;
    TempDevice& operator=(const TempDevice&) = delete;
    ~TempDevice() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    const std::filesystem::path& path() const { return path_; }
    ce::DeviceRoot root() const { return ce::DeviceRoot(path_); }
    // The device as a tool opens it by its path; opened on first use.
    ce::Device& device() const {
        if (!device_) device_.emplace(openDevice(path_));
        return *device_;
    }
    // A host path below fs/, given with "/" separators.
    std::filesystem::path fs(std::string_view relative = {}) const {
        return relative.empty() ? path_ / "fs" : path_ / "fs" / relative;
    }

    void write(std::string_view relative, std::string_view content) const {
        std::filesystem::create_directories(fs(relative).parent_path());
        std::ofstream(fs(relative), std::ios::binary) << content;
    }

    // Copies a host file (a built test program or library) into the device, keeping its mode.
    void install(const std::filesystem::path& from, std::string_view relative) const {
        std::filesystem::create_directories(fs(relative).parent_path());
        std::filesystem::copy_file(from, fs(relative),
                                   std::filesystem::copy_options::overwrite_existing);
    }

private:
    std::filesystem::path path_;
    mutable std::optional<ce::Device> device_;
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace orlavo::test
