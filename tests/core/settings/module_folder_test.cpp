/*
 * Checks how the program finds its own folder and files inside a device, and how it starts the
 * help viewer. installProbe copies the settings probe into the device's file system. The probe is
 * started through a device that is opened on first use. report waits for it and parses the
 * "key=value" lines it writes to probe.<pid> in the device root. Other tests call moduleFolderOf,
 * fileExists, folderExists, startHelpViewer and showHelp directly.
 */
#include "core/module_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "tests/support/open_device.h"
#include "platform/base/text.h"

namespace orlavo {
namespace {

namespace fs = std::filesystem;

class ModuleFolderTest : public test::DeviceTest {
  protected:
    // Copies the probe program to a host path below fs/ ("/" separators).
    void installProbe(const std::string& relative) {
        // relative uses "/" separators and is joined to the host directory that backs the device's
        // file system.
        const fs::path target = root.fsDir() / relative;
        fs::create_directories(target.parent_path());
        // Overwriting lets the same target be installed again without an error.
        fs::copy_file(SETTINGS_PROBE, target, fs::copy_options::overwrite_existing);
    }

    // The device as a tool opens it.
    ce::Device& device() {
        // The device is opened on the first call only and kept in device_ for the rest of the
        // test.
        if (!device_) device_.emplace(test::openDevice(root.root()));
        return *device_;
    }

    // Waits for the started probe and reads its report.
    std::map<std::string, std::string> report(ce::Result<ce::Process> process) {
        // On any failure an empty map is returned, so callers' count() checks compare against ""
        // and fail with the expected value shown.
        std::map<std::string, std::string> values;
        if (!process) {
            ADD_FAILURE() << "not started: " << process.error().message();
            return values;
        }
        // Waits up to 60000 ms; a timeout and a nonzero exit code both count as failure.
        if (process->wait(60000) != ce::Process::WaitResult::Exited || process->exitCode() != 0) {
            ADD_FAILURE() << "probe failed";
            return values;
        }
        std::ifstream in(root.root() / ("probe." + std::to_string(process->pid())));
        for (std::string line; std::getline(in, line);) {
            // Splits at the first '=' only, so a value may itself contain '='; lines without '='
            // are skipped.
            const auto equals = line.find('=');
            if (equals != std::string::npos)
                values[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return values;
    }

  private:
    std::optional<ce::Device> device_;
};

TEST(ModuleFolderOf, KeepsTheTrailingBackslash) {
    // The folder keeps its trailing backslash, even for the root ("\\"). A name with no backslash
    // has no folder and gives nullopt.
    EXPECT_EQ(moduleFolderOf(u"\\Program Files\\X\\prog.exe"), u"\\Program Files\\X\\");
    EXPECT_EQ(moduleFolderOf(u"\\prog.exe"), u"\\");
    EXPECT_EQ(moduleFolderOf(u"prog.exe"), std::nullopt);
}

TEST_F(ModuleFolderTest, ProgramFindsItsOwnFolder) {
    installProbe("Program Files/X/prog.exe");
    const auto values = report(ce::startProcess(device(), u"\\Program Files\\X\\prog.exe", u""));
    EXPECT_EQ(values.count("folder") ? values.at("folder") : "", "\\Program Files\\X\\");
}

TEST_F(ModuleFolderTest, FileAndFolderTests) {
    fs::create_directories(root.fsDir() / "Program Files/X");
    std::ofstream(root.fsDir() / "Program Files/X/storage.dat") << "x";
    struct Case {
        std::u16string path;
        bool file;
        bool folder;
    };
    // The cases expect that names match without regard to case, a folder is found with or without
    // a trailing backslash, and a path through a file is neither a file nor a folder. An empty
    // path and a path leaving the device are also neither.
    const std::vector<Case> cases = {
        {u"\\Program Files\\X\\storage.dat", true, false},
        {u"\\program files\\x\\STORAGE.DAT", true, false},
        {u"\\Program Files\\X", false, true},
        {u"\\Program Files\\X\\", false, true},
        {u"\\Program Files\\X\\missing.dat", false, false},
        {u"\\Program Files\\X\\storage.dat\\inner", false, false},
        {u"", false, false},
        {u"\\..\\device.db", false, false},  // outside the device's file system
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ce::toUtf8(c.path));
        EXPECT_EQ(fileExists(root, c.path), c.file);
        EXPECT_EQ(folderExists(root, c.path), c.folder);
    }
}

TEST_F(ModuleFolderTest, HelpViewerGetsTheReferenceInTheWindowsFolder) {
    installProbe("Windows/peghelp.exe");
    const auto values = report(startHelpViewer(device(), u"help.html#_Schedule"));
    // The viewer is given the reference with "\\windows\\" put in front of it.
    EXPECT_EQ(values.count("line") ? values.at("line") : "", "\\windows\\help.html#_Schedule");
}

TEST_F(ModuleFolderTest, MissingHelpViewerIsIgnored) {
    // Without the viewer program, starting it reports NotFound and showHelp swallows the error.
    EXPECT_EQ(startHelpViewer(device(), u"help.html").code(), ce::Errc::NotFound);
    showHelp(device(), u"help.html#Main_Contents");  // returns without effect
    // The device's file system is still empty, so neither call created anything.
    EXPECT_TRUE(fs::is_empty(root.fsDir()));
}

}  // namespace
}  // namespace orlavo
