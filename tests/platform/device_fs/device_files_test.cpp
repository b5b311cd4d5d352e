/*
 * Tests the device file functions, which take backslash device paths under a device root and act
 * on host files in the device's fs folder. Each test builds host files through a fresh TempDevice
 * and then calls the functions with paths spelled in a different case. It checks attributes,
 * creating and removing folders, deleting and copying files, listing, and wildcard matching. Paths
 * that pass through a file or climb out with ".." fail rather than reach outside.
 */
#include "platform/files/device_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/process.h"
#include "platform/base/text.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_device.h"

namespace fs = std::filesystem;
using orlavo::test::readFile;
using orlavo::test::TempDevice;

namespace {

class DeviceFilesTest : public ::testing::Test {
  protected:
    // Each test gets a new device, so nothing carries over between tests.
    TempDevice device;
};

TEST_F(DeviceFilesTest, AttributesTellFilesFromFolders) {
    device.write("Program Files/Orlavo/storage.dat", "x");
    device.write("Program Files/Orlavo/.hidden", "x");
    device.write("Program Files/Orlavo/locked.dat", "x");
    // Leaving only owner_read removes the write bits; fileAttributes must report this as
    // read-only.
    fs::permissions(device.fs("Program Files/Orlavo/locked.dat"), fs::perms::owner_read);
    const auto root = device.root();

    EXPECT_EQ(ce::fileAttributes(root, u"\\program files\\orlavo\\storage.dat"),
              ce::kFileAttributeNormal);
    EXPECT_EQ(ce::fileAttributes(root, u"\\Program Files\\Orlavo"), ce::kFileAttributeDirectory);
    // A trailing backslash, and the root "\" itself, still resolve to folders.
    EXPECT_EQ(ce::fileAttributes(root, u"\\Program Files\\Orlavo\\"), ce::kFileAttributeDirectory);
    EXPECT_EQ(ce::fileAttributes(root, u"\\"), ce::kFileAttributeDirectory);
    EXPECT_EQ(ce::fileAttributes(root, u"\\Program Files\\Orlavo\\.hidden"),
              ce::kFileAttributeHidden);
    EXPECT_EQ(ce::fileAttributes(root, u"\\Program Files\\Orlavo\\locked.dat"),
              ce::kFileAttributeReadOnly);
    EXPECT_EQ(ce::fileAttributes(root, u"\\Program Files\\Orlavo\\missing.dat"), std::nullopt);
    EXPECT_EQ(ce::fileAttributes(root, u"\\Program Files\\Orlavo\\storage.dat\\x"), std::nullopt);
    // A ".." that climbs above the fs folder gives no attributes, even though device.db exists on
    // the host.
    EXPECT_EQ(ce::fileAttributes(root, u"\\..\\device.db"), std::nullopt);
}

TEST_F(DeviceFilesTest, CreateFoldersReusesExistingParentsInAnyCase) {
    fs::create_directories(device.fs("Program Files"));
    const auto root = device.root();
    // The existing "Program Files" is reused even when named in capitals; no second folder
    // "PROGRAM FILES" appears.
    ASSERT_TRUE(ce::createFolders(root, u"\\PROGRAM FILES\\Mirelant\\Shared"));
    EXPECT_TRUE(fs::is_directory(device.fs("Program Files/Mirelant/Shared")));
    EXPECT_FALSE(fs::exists(device.fs("PROGRAM FILES")));
    EXPECT_TRUE(ce::createFolders(root, u"\\program files\\mirelant\\shared"));  // already there

    device.write("Temp/file", "x");
    // Creation fails when a component is a file, and when ".." would climb out of the device.
    EXPECT_FALSE(ce::createFolders(root, u"\\Temp\\file\\sub"));
    EXPECT_FALSE(ce::createFolders(root, u"\\Temp\\..\\..\\escape"));
}

TEST_F(DeviceFilesTest, RemoveFolderOnlyWhenEmptyAndDeleteFileOnlyFiles) {
    device.write("Program Files/Mirelant/Shared/QuillonCheck.exe", "x");
    const auto root = device.root();
    // removeFolder refuses a folder that is not empty, and deleteFile refuses a folder. The file
    // is then deleted through a lower-case path, and a second delete fails. Folders go innermost
    // first, and removing one a second time fails. The root cannot be removed, and the fs folder
    // survives.
    EXPECT_FALSE(ce::removeFolder(root, u"\\Program Files\\Mirelant\\Shared"));
    EXPECT_FALSE(ce::deleteFile(root, u"\\Program Files\\Mirelant\\Shared"));
    EXPECT_TRUE(ce::deleteFile(root, u"\\program files\\mirelant\\shared\\quilloncheck.exe"));
    EXPECT_FALSE(ce::deleteFile(root, u"\\Program Files\\Mirelant\\Shared\\QuillonCheck.exe"));
    EXPECT_TRUE(ce::removeFolder(root, u"\\Program Files\\Mirelant\\Shared"));
    EXPECT_TRUE(ce::removeFolder(root, u"\\Program Files\\Mirelant"));
    EXPECT_FALSE(ce::removeFolder(root, u"\\Program Files\\Mirelant"));
    EXPECT_FALSE(ce::removeFolder(root, u"\\"));
    EXPECT_TRUE(fs::is_directory(device.fs()));
}

TEST_F(DeviceFilesTest, CopyFileReplacesTheTargetAndKeepsItExecutable) {
    device.write("Package/QuillonCheck.exe", "new version");
    fs::permissions(device.fs("Package/QuillonCheck.exe"), fs::perms::owner_all);
    // The target is longer than the source, so reading back exactly "new version" shows the target
    // was replaced, not overwritten with its old tail left behind.
    device.write("Shared/QuillonCheck.exe", "old version, longer than the new one");
    const auto root = device.root();

    ASSERT_TRUE(ce::copyFile(root, u"\\package\\quilloncheck.exe", u"\\SHARED\\QuillonCheck.exe"));
    EXPECT_EQ(readFile(device.fs("Shared/QuillonCheck.exe")), "new version");
    // The source has owner_all, so the copy must keep the owner's execute bit.
    EXPECT_TRUE((fs::status(device.fs("Shared/QuillonCheck.exe")).permissions() &
                 fs::perms::owner_exec) != fs::perms::none);
    // The copy is made beside the target and renamed; nothing of it stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(device.fs("Shared")), {}), 1);

    EXPECT_TRUE(ce::copyFile(root, u"\\Package\\QuillonCheck.exe", u"\\Package\\Copy.exe"));
    // Copying fails for a missing source, a missing target folder, a folder as source, and a
    // folder as target.
    EXPECT_FALSE(ce::copyFile(root, u"\\Package\\Missing.exe", u"\\Shared\\X.exe"));
    EXPECT_FALSE(ce::copyFile(root, u"\\Package\\QuillonCheck.exe", u"\\NoFolder\\X.exe"));
    EXPECT_FALSE(ce::copyFile(root, u"\\Package", u"\\Shared\\X.exe"));
    EXPECT_FALSE(ce::copyFile(root, u"\\Package\\QuillonCheck.exe", u"\\Shared"));
}

TEST_F(DeviceFilesTest, CopyFileReplacesAProgramThatIsRunning) {
    device.install(DEVICE_FS_CHILD, "Shared/QuillonCheck.exe");
    device.write("Package/QuillonCheck.exe", "replacement");
    const auto root = device.root();
    // "sleep=30000" keeps the child running for 30 s while its own file is replaced.
    auto running = ce::startProcess(device.device(), u"\\Shared\\QuillonCheck.exe", u"sleep=30000");
    ASSERT_TRUE(running);

    EXPECT_TRUE(ce::copyFile(root, u"\\Package\\QuillonCheck.exe", u"\\Shared\\QuillonCheck.exe"));
    EXPECT_EQ(readFile(device.fs("Shared/QuillonCheck.exe")), "replacement");

    // The child is killed so the test need not wait out the sleep; wait() must still report
    // Exited.
    kill(running->pid(), SIGKILL);
    EXPECT_EQ(running->wait(ce::Process::kInfinite), ce::Process::WaitResult::Exited);
}

std::vector<std::u16string> names(const std::vector<ce::FileEntry>& entries) {
    std::vector<std::u16string> result;
    for (const auto& e : entries) result.push_back(e.name);
    return result;
}

TEST_F(DeviceFilesTest, FindFilesListsMatchingEntriesSortedWithoutRegardToCase) {
    for (const char* name : {"qle1.tmp", "QLE2.TMP", "other.tmp", "qle.txt", "README"}) {
        device.write(std::string("Orlavo/") + name, "x");
    }
    fs::create_directories(device.fs("Orlavo/sub.tmp"));
    fs::create_directories(device.path() / "outside");
    fs::create_symlink(device.path() / "outside", device.fs("Orlavo/link.tmp"));
    const auto root = device.root();
    using V = std::vector<std::u16string>;

    EXPECT_EQ(names(ce::findFiles(root, u"\\orlavo", u"qle*.tmp")), (V{u"qle1.tmp", u"QLE2.TMP"}));
    EXPECT_EQ(names(ce::findFiles(root, u"\\Orlavo\\", u"*.TMP")),
              (V{u"other.tmp", u"qle1.tmp", u"QLE2.TMP", u"sub.tmp"}));
    EXPECT_EQ(names(ce::findFiles(root, u"\\Orlavo", u"*.*")),
              (V{u"other.tmp", u"qle.txt", u"qle1.tmp", u"QLE2.TMP", u"README", u"sub.tmp"}));
    EXPECT_EQ(names(ce::findFiles(root, u"\\Orlavo", u"qle?.tmp")), (V{u"qle1.tmp", u"QLE2.TMP"}));
    EXPECT_TRUE(ce::findFiles(root, u"\\Missing", u"*").empty());

    const auto dirs = ce::findFiles(root, u"\\Orlavo", u"sub*");
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(dirs[0].attributes, ce::kFileAttributeDirectory);
}

// "*" matches any run, including an empty one, and "?" matches exactly one character. Letters
// match without regard to case, ä and Ä included. "*.*" and "data.*" also match names with no dot,
// such as "data", but not "database". An empty pattern matches only an empty name.
TEST(Wildcards, MatchLikeThePlatform) {
    const struct {
        std::u16string_view pattern;
        std::u16string_view name;
        bool matches;
    } cases[] = {
        {u"*.tmp", u"orv1A2.tmp", true},
        {u"*.tmp", u"ORV.TMP", true},
        {u"*.tmp", u"orv.tmpx", false},
        {u"*.tmp", u".tmp", true},
        {u"qle*.tmp", u"qle.tmp", true},
        {u"qle*.tmp", u"QLE99.Tmp", true},
        {u"qle*.tmp", u"xqle1.tmp", false},
        {u"?", u"a", true},
        {u"?", u"", false},
        {u"?", u"ab", false},
        {u"a?c", u"ABC", true},
        {u"*", u"", true},
        {u"*a*b*", u"xxaxxbxx", true},
        {u"*a*b*", u"xxbxxaxx", false},
        {u"*.*", u"README", true},
        {u"*.*", u"x.y.z", true},
        {u"data.*", u"data", true},
        {u"data.*", u"data.bin", true},
        {u"data.*", u"database", false},
        {u"ä*", u"Äpfel", true},
        {u"", u"", true},
        {u"", u"a", false},
    };
    for (const auto& c : cases) {
        // On failure, both strings are printed as UTF-8 so the case can be seen.
        EXPECT_EQ(ce::matchesWildcard(c.pattern, c.name), c.matches)
            << ce::toUtf8(c.pattern) << " vs " << ce::toUtf8(c.name);
    }
}

}  // namespace
