/*
 * Tests how device paths map to host paths and back. toHostPath resolves each component against
 * existing entries without regard to case and keeps the given spelling for new names. It refuses
 * anything that is relative, uses "." or "..", or could lead out of the fs folder, including
 * through symbolic links. toDevicePath turns host paths back into device paths with the existing
 * spelling. deviceRootOf finds the nearest enclosing device, and a few string helpers split and
 * join device paths. The fixture creates Program Files/Orlavo/storage.dat and Windows/StartUp
 * before every test.
 */
#include "platform/files/device_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/text.h"
#include "tests/support/temp_device.h"

namespace fs = std::filesystem;
using orlavo::test::TempDevice;

namespace {

class DevicePathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device.write("Program Files/Orlavo/storage.dat", "x");
        fs::create_directories(device.fs("Windows/StartUp"));
    }
    std::optional<fs::path> host(std::u16string_view path) {
        return ce::toHostPath(device.root(), path);
    }
    TempDevice device;
};

TEST_F(DevicePathTest, ComponentsMatchExistingEntriesWithoutRegardToCase) {
    EXPECT_EQ(host(u"\\PROGRAM FILES\\orlavo\\STORAGE.DAT"),
              device.fs("Program Files/Orlavo/storage.dat"));
    EXPECT_EQ(host(u"\\windows\\startup"), device.fs("Windows/StartUp"));
    // Latin-1 letters fold too.
    fs::create_directories(device.fs("Dokumente/über"));
    // Ü folds to ü, so matching also works for non-ASCII letters, not only ASCII.
    EXPECT_EQ(host(u"\\DOKUMENTE\\ÜBER"), device.fs("Dokumente/über"));
}

TEST_F(DevicePathTest, NewNamesKeepTheGivenSpelling) {
    // Existing components take their host spelling (ORLAVO becomes Orlavo); the new name keeps
    // "New File.TXT" as given.
    EXPECT_EQ(host(u"\\program files\\ORLAVO\\New File.TXT"),
              device.fs("Program Files/Orlavo/New File.TXT"));
    EXPECT_EQ(host(u"\\Program Files\\Mirelant\\Shared\\QuillonCheck.exe"),
              device.fs("Program Files/Mirelant/Shared/QuillonCheck.exe"));
}

TEST_F(DevicePathTest, AnExactMatchWinsOverAnotherCase) {
    device.write("a.txt", "lower");
    device.write("A.txt", "upper");
    EXPECT_EQ(host(u"\\a.txt"), device.fs("a.txt"));
    EXPECT_EQ(host(u"\\A.txt"), device.fs("A.txt"));
    // With neither spelling exact, either file may be chosen, so both answers are accepted.
    EXPECT_TRUE(host(u"\\a.TXT") == device.fs("a.txt") || host(u"\\a.TXT") == device.fs("A.txt"));
}

TEST_F(DevicePathTest, EmptyComponentsAreSkipped) {
    EXPECT_EQ(host(u"\\"), device.fs());
    // Doubled and trailing backslashes add no components.
    EXPECT_EQ(host(u"\\\\Program Files\\\\Orlavo\\"), device.fs("Program Files/Orlavo"));
}

TEST_F(DevicePathTest, PathsThatWouldLeaveTheDeviceAreRefused) {
    // Even "\Program Files\Orlavo\..\storage.dat", which would stay inside, is refused, because
    // any "." or ".." component is refused. The NUL string is built with an explicit length of 11
    // so that the NUL and what follows it stay in the path.
    const std::u16string refused[] = {
        u"",
        u"Program Files\\Orlavo",  // not absolute
        u"\\..",
        u"\\Program Files\\..\\..\\outside",
        u"\\Program Files\\Orlavo\\..\\storage.dat",
        u"\\.\\Windows",
        u"\\Windows\\..",
        u"\\a/../../b",
        u"/etc/passwd",
        std::u16string(u"\\Windows\0\\..", 11),
        std::u16string(u"\\bad\xD800name"),  // would not survive the trip to a host name
    };
    for (const auto& path : refused) {
        EXPECT_EQ(host(path), std::nullopt) << ce::toUtf8(path);
    }
}

TEST_F(DevicePathTest, SymbolicLinksLeadingOutAreRefused) {
    fs::create_directories(device.path() / "outside");
    std::ofstream(device.path() / "outside/secret") << "s";
    fs::create_directory_symlink(device.path() / "outside", device.fs("abs"));
    fs::create_directory_symlink("../outside", device.fs("rel"));
    fs::create_directory_symlink("../../outside", device.fs("Windows/nested"));
    // A dangling link would create its target outside when written through.
    fs::create_symlink(device.path() / "outside/new.txt", device.fs("dangling.txt"));
    fs::create_symlink("Program Files/Orlavo", device.fs("inside"));

    // Absolute, relative and nested links that lead out are all refused, even for names beyond the
    // link that do not exist yet (\rel\new). A dangling link to an outside target is refused too.
    for (const auto* path : {u"\\abs", u"\\abs\\secret", u"\\REL\\secret", u"\\rel\\new",
                             u"\\Windows\\nested\\secret", u"\\dangling.txt"}) {
        EXPECT_EQ(host(path), std::nullopt) << ce::toUtf8(path);
    }
    // A link that stays inside is followed, but the result keeps the link's own name "inside", not
    // its target.
    EXPECT_EQ(host(u"\\Inside\\storage.dat"), device.fs("inside/storage.dat"));
}

TEST_F(DevicePathTest, HostPathsMapBackToTheExistingSpelling) {
    const struct {
        std::u16string_view given;
        std::u16string_view back;
    } cases[] = {
        {u"\\PROGRAM FILES\\orlavo\\STORAGE.DAT", u"\\Program Files\\Orlavo\\storage.dat"},
        {u"\\windows\\startup\\", u"\\Windows\\StartUp"},
        {u"\\WINDOWS\\New.lnk", u"\\Windows\\New.lnk"},
        {u"\\", u"\\"},
    };
    for (const auto& c : cases) {
        const auto mapped = host(c.given);
        ASSERT_TRUE(mapped) << ce::toUtf8(c.given);
        EXPECT_EQ(ce::toDevicePath(device.root(), *mapped), c.back) << ce::toUtf8(c.given);
    }
    EXPECT_EQ(ce::toDevicePath(device.root(), device.fs()), u"\\");
    // ".." in a host path that stays inside is resolved first, so Windows/../Program Files maps to
    // \Program Files.
    EXPECT_EQ(ce::toDevicePath(device.root(), device.fs("Windows/../Program Files")),
              u"\\Program Files");
}

TEST_F(DevicePathTest, HostPathsOutsideTheDeviceHaveNoDevicePath) {
    // device.db lies beside fs, not in it, so it has no device path. The same holds for the fs
    // folder's parent and for unrelated host paths.
    EXPECT_EQ(ce::toDevicePath(device.root(), device.path() / "device.db"), std::nullopt);
    EXPECT_EQ(ce::toDevicePath(device.root(), device.fs("..")), std::nullopt);
    EXPECT_EQ(ce::toDevicePath(device.root(), "/etc/passwd"), std::nullopt);
    device.write("back\\slash", "x");  // no device name can say this
    EXPECT_EQ(ce::toDevicePath(device.root(), device.fs("back\\slash")), std::nullopt);
}

TEST_F(DevicePathTest, DeviceRootOfFindsTheNearestEnclosingDevice) {
    EXPECT_EQ(ce::deviceRootOf(device.fs("Program Files/Orlavo/storage.dat"))->root(),
              fs::canonical(device.path()));
    // A file that does not exist yet still belongs to the device that encloses its folder.
    EXPECT_EQ(ce::deviceRootOf(device.fs("Program Files/Orlavo/not yet"))->root(),
              fs::canonical(device.path()));
    // device.db itself is outside every device's fs folder, so it belongs to no device.
    EXPECT_EQ(ce::deviceRootOf(device.path() / "device.db"), std::nullopt);

    // A device kept inside another device's file system is its own device.
    fs::create_directories(device.fs("inner/fs/Windows"));
    // An empty device.db beside fs is enough to make inner a device root of its own.
    std::ofstream(device.fs("inner/device.db")).flush();
    EXPECT_EQ(ce::deviceRootOf(device.fs("inner/fs/Windows"))->root(),
              fs::canonical(device.fs("inner")));
    // Without its device.db a folder named fs is just a folder.
    fs::create_directories(device.fs("plain/fs/x"));
    EXPECT_EQ(ce::deviceRootOf(device.fs("plain/fs/x"))->root(), fs::canonical(device.path()));
}

// parentFolder keeps the trailing backslash and gives "" for a bare name. lastComponent ignores a
// trailing backslash. joinPath makes exactly one separator between its parts. programPath puts a
// bare name under \Windows, keeps an absolute path as it is, and refuses both a relative path with
// a folder and an empty one.
TEST(DevicePathHelpers, SplitAndJoin) {
    EXPECT_EQ(ce::parentFolder(u"\\Program Files\\Orlavo\\Orlavo.dll"),
              u"\\Program Files\\Orlavo\\");
    EXPECT_EQ(ce::parentFolder(u"\\storage.dat"), u"\\");
    EXPECT_EQ(ce::parentFolder(u"storage.dat"), u"");
    EXPECT_EQ(ce::lastComponent(u"\\Program Files\\Orlavo\\Orlavo.dll"), u"Orlavo.dll");
    EXPECT_EQ(ce::lastComponent(u"\\Program Files\\Orlavo\\"), u"Orlavo");
    EXPECT_EQ(ce::lastComponent(u"Demo"), u"Demo");
    EXPECT_EQ(ce::joinPath(u"\\Program Files\\Orlavo\\", u"storage.dat"),
              u"\\Program Files\\Orlavo\\storage.dat");
    EXPECT_EQ(ce::joinPath(u"\\Windows", u"\\tmail.exe"), u"\\Windows\\tmail.exe");
    EXPECT_EQ(ce::joinPath(u"\\", u"Temp"), u"\\Temp");

    EXPECT_EQ(ce::programPath(u"peghelp.exe"), u"\\Windows\\peghelp.exe");
    EXPECT_EQ(ce::programPath(u"\\Windows\\tmail.exe"), u"\\Windows\\tmail.exe");
    EXPECT_EQ(ce::programPath(u"Windows\\tmail.exe"), std::nullopt);
    EXPECT_EQ(ce::programPath(u""), std::nullopt);
}

}  // namespace
