/*
 * Makes the throw-away folders and device roots for tests. TempFolder gets a unique folder from
 * mkdtemp and removes it recursively when destroyed. TempDevice puts its root at <folder>/dev,
 * either built by hand or made by running the cedevice tool. It writes and copies host files below
 * fs/, and opens a Device lazily on the first call to device(). Problems are reported as
 * GoogleTest failures, and a root that cannot be opened aborts the program.
 */
#include "temp_device.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "child_process.h"
#include "open_device.h"

namespace orlavo::test {

TempFolder::TempFolder(std::string_view prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the made folder's name.
    // On failure path_ stays empty, which the destructor checks before removing anything.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp " << pattern << ": " << std::strerror(errno);
        return;
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a folder that is already gone or only partly removable from
    // throwing out of a destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TempDevice::TempDevice(RootStart start) : folder_("orlavo-device"), path_(folder_ / "dev") {
    (void)makeFolder(start == RootStart::kRecognised ? "fs" : "");
    if (start == RootStart::kRecognised) {
        std::ofstream db(path_ / "device.db", std::ios::binary);
        EXPECT_TRUE(db.good()) << "making " << path_ / "device.db";
    }
}

TempDevice::TempDevice(const CreatedBy& tool) : folder_("orlavo-device"), path_(folder_ / "dev") {
    // No folder is made here first: path_ goes to the tool as is, and the program's output files
    // land in the enclosing temporary folder beside the root.
    const ProgramResult created =
        runProgram({tool.cedevice.string(), "create", path_.string()}, folder());
    EXPECT_EQ(created.exitCode, 0) << "cedevice create failed: " << created.err;
}

std::filesystem::path TempDevice::fs(std::string_view relative) const {
    // The empty case returns fs/ without appending "", which would leave a trailing separator.
    return relative.empty() ? path_ / "fs" : path_ / "fs" / relative;
}

std::filesystem::path TempDevice::makeFolder(std::string_view relative) const {
    const auto folder = path_ / relative;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    EXPECT_FALSE(error) << "making " << folder << ": " << error.message();
    return folder;
}

void TempDevice::write(std::string_view relative, std::string_view content) const {
    std::filesystem::create_directories(fs(relative).parent_path());
    std::ofstream out(fs(relative), std::ios::binary);
    out << content;
    EXPECT_TRUE(out.flush().good()) << "writing " << fs(relative);
}

void TempDevice::install(const std::filesystem::path& from, std::string_view relative) const {
    std::filesystem::create_directories(fs(relative).parent_path());
    std::error_code error;
    std::filesystem::copy_file(from, fs(relative),
                               std::filesystem::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << "installing " << from << ": " << error.message();
}

ce::Device& TempDevice::device() const {
    // device_ is mutable, so a const TempDevice can open on first use; later calls return the same
    // Device.
    if (!device_) device_.emplace(openDevice(path_));
    return *device_;
}

}  // namespace orlavo::test
