// The package's manifest as `cedevice install` reads it: the files it lists are the ones
// installed, wherever they go below the installation folder, and a manifest that is missing or
// cannot be read is refused, naming its file and line, before anything of the device changes.
#include <gtest/gtest.h>

#include <optional>

#include "install_test_support.h"

namespace orlavo::test {
namespace {

// Installation folder. The refusal cases check that it is never created.
const std::u16string kFolder = u"\\Program Files\\Orlavo";

// Runs cedevice install and uninstall against the test's device and reads back what the
// installation recorded.
class PackageManifestTest : public InstallTest {
  protected:
    ProgramResult install(const fs::path& package) {
        return cedevice({"install", device.string(), "--from", package.string()});
    }
    ProgramResult uninstall() { return cedevice({"uninstall", device.string()}); }

    // Reads the Files multi-string that the installation records under LocalMachine. A missing
    // value yields an empty list.
    std::vector<std::u16string> recordedFiles() const {
        const auto value =
            registry().getValue(ce::RegRoot::LocalMachine, u"Software\\Apps\\Orlavo", u"Files");
        return value ? ce::multiStringFromBytes(value->data) : std::vector<std::u16string>{};
    }
};

TEST_F(PackageManifestTest, ThePackageInstallsTheFilesItsManifestLists) {
    const fs::path package = makePackage();
    // A file the manifest does not list stays out of the device, however it is named.
    std::ofstream(package / "stray.dat") << "not listed";
    // The appended text adds a blank line, a comment starting with "#", CRLF endings and a
    // lower-case macro name, and all of these must be accepted. The .htm target uses %windows% yet
    // still lands in \Windows.
    std::ofstream(package / kManifestName, std::ios::binary | std::ios::app)
        << "\n# Data files, edited on another system\r\n"
        << "file\tdata/notes.txt\t%InstallDir%\\Data\\Notes.txt\r\n"
        << "file\tdata/notes.htm\t%windows%\\Notes.htm\n";
    fs::create_directories(package / "data");
    std::ofstream(package / "data" / "notes.txt") << "notes";
    std::ofstream(package / "data" / "notes.htm") << "<p>help</p>";

    const auto installed = install(package);
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    // The installation's output names each installed target.
    EXPECT_NE(installed.out.find("Data\\Notes.txt"), std::string::npos) << installed.out;
    EXPECT_EQ(readFile(host(kFolder + u"\\Data\\Notes.txt")), "notes");
    // A help file goes where the help viewer looks for it.
    EXPECT_EQ(readFile(host(u"\\Windows\\Notes.htm")), "<p>help</p>");
    EXPECT_NE(installed.out.find("\\Windows\\Notes.htm"), std::string::npos) << installed.out;
    EXPECT_FALSE(exists(kFolder + u"\\stray.dat"));
    // Recorded in manifest order: first the four file lines from makePackage, then the two
    // appended ones, with each macro replaced by its device folder.
    EXPECT_EQ(recordedFiles(),
              (std::vector<std::u16string>{
                  kFolder + u"\\OrlavoUtil.exe", kFolder + u"\\QuillonSetup.dll",
                  kFolder + u"\\QuillonCheck.exe", kFolder + u"\\OrlavoCustomTool.exe",
                  kFolder + u"\\Data\\Notes.txt", u"\\Windows\\Notes.htm"}));
    // The installation starts the runner, and waiting for it to end keeps it from changing the
    // device during removal.
    waitForTheInstalledRunner(kFolder);

    // Removal takes the listed file and the folder the installation made for it.
    const auto removed = uninstall();
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    // Data was created by the installation and goes. \Windows existed before, so it stays even
    // though its file was removed.
    EXPECT_FALSE(exists(kFolder + u"\\Data"));
    EXPECT_FALSE(exists(u"\\Windows\\Notes.htm"));
    EXPECT_TRUE(exists(u"\\Windows"));
}

TEST_F(PackageManifestTest, AMissingOrUnreadableManifestIsRefusedWithItsFileAndLine) {
    const std::string head =
        "# comment\n"
        "setup\tQuillonSetup.dll\n"
        "file\tOrlavoUtil.exe\t%InstallDir%\\OrlavoUtil.exe\n";
    // One broken manifest, the location the error must name after the manifest path, and a
    // fragment that its cause must contain.
    struct Case {
        const char* name;
        std::optional<std::string> manifest;  // nullopt: the package has none
        const char* where;                    // "" or the line, e.g. " line 4"
        const char* cause;                    // a part of the message's cause
        bool folder = false;                  // a folder stands where the manifest belongs
    };
    // Fields are split at tabs only, so a line with spaces is one unknown entry. Targets must stay
    // strictly below %InstallDir% or %Windows% and contain no empty name. A target repeated in any
    // case is reported with the earlier line. Sources must be non-empty relative paths present in
    // the package, and bytes that are not UTF-8 are refused. A manifest with no setup line is
    // reported without a line number.
    const Case cases[] = {
        {"missing", std::nullopt, "", "no manifest"},
        {"a folder", std::nullopt, "", "not a regular file", true},
        {"empty", "", "", "no \"setup\" line"},
        {"no setup line", "file\tOrlavoUtil.exe\t%InstallDir%\\OrlavoUtil.exe\n", "",
         "no \"setup\" line"},
        {"unknown entry", head + "copy\tOrlavoUtil.exe\t%InstallDir%\\x.exe\n", " line 4",
         "unknown entry \"copy\""},
        {"file without target", head + "file\tOrlavoUtil.exe\n", " line 4", "\"file\""},
        {"file with a field too many", head + "file\ta\t%InstallDir%\\a\textra\n", " line 4",
         "\"file\""},
        {"blank instead of tab", head + "file OrlavoUtil.exe %InstallDir%\\u.exe\n", " line 4",
         "unknown entry"},
        {"setup with a field too many", "setup\tQuillonSetup.dll\tx\n", " line 1", "\"setup\""},
        {"second setup line", head + "setup\tQuillonSetup.dll\n", " line 4", "second \"setup\""},
        {"source above the package", head + "file\t../secret\t%InstallDir%\\secret\n", " line 4",
         "inside the package folder"},
        {"absolute source", head + "file\t/etc/hostname\t%InstallDir%\\hostname\n", " line 4",
         "inside the package folder"},
        {"empty source", head + "file\t\t%InstallDir%\\x\n", " line 4",
         "inside the package folder"},
        {"target outside the folder", head + "file\tOrlavoUtil.exe\t\\Windows\\u.exe\n", " line 4",
         "%InstallDir%"},
        {"target leaving the folder", head + "file\tOrlavoUtil.exe\t%InstallDir%\\..\\u.exe\n",
         " line 4", "%InstallDir%"},
        {"target is the folder", head + "file\tOrlavoUtil.exe\t%InstallDir%\n", " line 4",
         "%InstallDir%"},
        {"target leaving \\Windows", head + "file\tOrlavoUtil.exe\t%Windows%\\..\\u.exe\n",
         " line 4", "%Windows%"},
        {"target is \\Windows", head + "file\tOrlavoUtil.exe\t%Windows%\\\n", " line 4",
         "%Windows%"},
        {"target with an empty name", head + "file\tOrlavoUtil.exe\t%InstallDir%\\a\\\\b\n",
         " line 4", "%InstallDir%"},
        {"target listed twice", head + "file\tQuillonCheck.exe\t%InstallDir%\\orlavoutil.EXE\n",
         " line 4", "line 3"},
        {"not UTF-8", head + "file\tOrlavoUtil.exe\t%InstallDir%\\\xff\xfe.exe\n", " line 4",
         "UTF-8"},
        {"listed file not in the package", head + "file\thelp.html\t%InstallDir%\\help.html\n",
         " line 4", "not in the package"},
        {"setup library not in the package", "setup\tOtherSetup.dll\n", " line 1",
         "not in the package"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new package folder for each case, since makePackage numbers each one, so no case sees
        // another's leftovers.
        const fs::path package = makePackage();
        const fs::path manifest = package / kManifestName;
        // The manifest that makePackage wrote is removed, then replaced by the case's text or by a
        // folder, or left missing.
        fs::remove(manifest);
        if (c.manifest) std::ofstream(manifest, std::ios::binary) << *c.manifest;
        if (c.folder) fs::create_directory(manifest);

        const auto result = install(package);
        // Exit code 1 and one error line beginning with the manifest path, then the optional line
        // number and ": ".
        EXPECT_EQ(result.exitCode, 1) << result.out;
        EXPECT_TRUE(isOneErrorLine(result.err)) << result.err;
        EXPECT_NE(result.err.find(manifest.string() + c.where + ": "), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find(c.cause), std::string::npos) << result.err;
        // Refused before any change: no installation folder, no AppMgr folder and no LocalMachine
        // key for the product.
        EXPECT_FALSE(exists(kFolder));
        EXPECT_FALSE(exists(u"\\Windows\\AppMgr\\Orlavo"));
        EXPECT_FALSE(registry().openKey(ce::RegRoot::LocalMachine, u"Software\\Apps\\Orlavo"));
    }
}

}  // namespace
}  // namespace orlavo::test
