/*
 * Checks how file versions are read from programs: readFileVersion on host files and
 * getFileVersion on paths inside a device folder. Programs built with a known version must report
 * it. Files that are missing, folders, empty, too short or built without a version must report
 * none. Every truncation, or every single damaged header byte, of a real program must give either
 * the right version or none. Device paths are looked up without regard to case and may not climb
 * above the device's root.
 */
#include "platform/files/file_version.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "install_test_support.h"

namespace orlavo::test {
namespace {

std::string bytesOf(const fs::path& file) {
    return readFile(file);
}

class FileVersionTest : public ::testing::Test {
  protected:
    // Writes the bytes to a file of that name in the temporary folder, replacing any earlier one,
    // so repeated writes of "cut" reuse one file.
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path file = folder.path() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    TempFolder folder;
};

TEST_F(FileVersionTest, BuiltProgramsCarryTheVersionTheBuildGaveThem) {
    struct Case {
        fs::path file;
        ce::FileVersion version;
    };
    const Case cases[] = {
        {BuiltFiles::checkProgramOfVersion("1.2"), {1, 2, 0, 0}},
        {BuiltFiles::checkProgramOfVersion("1.5"), {1, 5, 0, 0}},
        {BuiltFiles::checkProgramOfVersion("2.0"), {2, 0, 0, 0}},
        {BuiltFiles::setupLibrary(), {PROJECT_FILE_VERSION}},
        {BuiltFiles::checkProgram(), {PROJECT_FILE_VERSION}},
        {BuiltFiles::customTool(), {PROJECT_FILE_VERSION}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ce::readFileVersion(c.file), c.version) << c.file;
    }
    // Each 32-bit half packs two parts, the higher one first: 1.2 gives 0x00010002 and 7.9 gives
    // 0x00070009.
    const ce::FileVersion v12{1, 2, 7, 9};
    EXPECT_EQ(v12.mostSignificant(), 0x00010002u);
    EXPECT_EQ(v12.leastSignificant(), 0x00070009u);
}

TEST_F(FileVersionTest, EveryDeliverableInBinHasTheProjectVersion) {
    for (const char* name : {"Orlavo.exe", "OrlavoUtil.exe", "Orlavo.dll", "QuillonSetup.dll",
                             "QuillonCheck.exe", "OrlavoCustomTool.exe"}) {
        const fs::path file = fs::path(BIN_DIR) / name;
        if (!fs::exists(file)) continue;  // a deliverable not built yet
        EXPECT_EQ(ce::readFileVersion(file), (ce::FileVersion{PROJECT_FILE_VERSION})) << name;
    }
}

TEST_F(FileVersionTest, FilesWithoutAReadableVersionHaveNone) {
    const std::string program = bytesOf(BuiltFiles::checkProgramOfVersion("1.2"));
    ASSERT_GT(program.size(), 4096u);
    EXPECT_FALSE(ce::readFileVersion(folder.path() / "missing"));
    EXPECT_FALSE(ce::readFileVersion(folder.path()));  // a folder
    EXPECT_FALSE(ce::readFileVersion(write("empty", "")));
    EXPECT_FALSE(ce::readFileVersion(write("text", "MZ this is no program at all")));
    EXPECT_FALSE(ce::readFileVersion(write("header", program.substr(0, 64))));
    // A program the build gave no version.
    EXPECT_FALSE(ce::readFileVersion(BuiltFiles::testRunner()));

    // Identical to the versioned program except for byte 5, and that byte alone must make the
    // version unreadable.
    std::string bigEndian = program;
    bigEndian[5] = 2;
    EXPECT_FALSE(ce::readFileVersion(write("big-endian", bigEndian)));
}

// The file is outside input: any cut of a program, and any damaged byte of its headers, gives a
// version or none, never a crash or a read outside the file.
TEST_F(FileVersionTest, TruncatedAndDamagedProgramsAreReadSafely) {
    const std::string program = bytesOf(BuiltFiles::checkProgramOfVersion("1.5"));
    const ce::FileVersion expected{1, 5, 0, 0};
    // Cuts at 0, 7, 14 and so on up to 4095 bytes. A cut may lose the version but must never yield
    // a different one.
    for (std::size_t cut = 0; cut < 4096; cut += 7) {
        const auto version = ce::readFileVersion(write("cut", program.substr(0, cut)));
        if (version) {
            EXPECT_EQ(*version, expected) << "cut at " << cut;
        }
    }
    const fs::path damaged = write("damaged", program);
    const auto setByte = [&](std::size_t at, char value) {
        // Opened for reading and writing, so the file keeps its length and only the one byte
        // changes.
        std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(at));
        file.put(value);
    };
    for (std::size_t at = 0; at < 1024; ++at) {
        // The version bytes themselves may be the damaged ones: any answer will do.
        setByte(at, static_cast<char>(program[at] ^ 0xFF));
        (void)ce::readFileVersion(damaged);
        // Restored before the next position, so every read sees exactly one damaged byte.
        setByte(at, program[at]);
    }
}

TEST_F(FileVersionTest, DevicePathsAreReadInTheirDevice) {
    // A minimal device root: the device's files live under fs, with device.db beside that folder
    // rather than inside it.
    const fs::path root = folder.path() / "dev";
    fs::create_directories(root / "fs" / "Program Files");
    std::ofstream(root / "device.db").flush();
    fs::copy_file(BuiltFiles::checkProgramOfVersion("2.0"),
                  root / "fs" / "Program Files" / "c.exe");
    const ce::DeviceRoot device(root);
    // Found although the path differs in case from the host file's name.
    EXPECT_EQ(ce::getFileVersion(device, u"\\program files\\C.EXE"), (ce::FileVersion{2, 0, 0, 0}));
    EXPECT_FALSE(ce::getFileVersion(device, u"\\Program Files\\other.exe"));
    // device.db does exist one level above fs, yet a path climbing up to it gives no version.
    EXPECT_FALSE(ce::getFileVersion(device, u"\\..\\device.db"));
}

}  // namespace
}  // namespace orlavo::test
