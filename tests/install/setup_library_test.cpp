// The setup library as the installer meets it: loaded from the device it works on, called through
// its four exports. The work behind them is also called directly where a test needs to steer it.
#include "platform/files/setup_library.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "install/setup/removal_list.h"
#include "install/setup/setup_hooks.h"
#include "install/setup/shared_check_program.h"
#include "install/setup/startup_shortcut.h"
#include "install_test_support.h"
#include "platform/files/file_version.h"
#include "platform/files/library.h"

namespace orlavo::test {
namespace {

// Installation folder handed to each export unless a test passes another; its product is
// registered under the key "Software\Mirelant\Quillon2\Orlavo".
const std::u16string kFolder = u"\\Program Files\\Orlavo";
const std::u16string kRunner = u"\\Program Files\\Orlavo\\OrlavoUtil.exe";
// Where installExit puts the shared check program; it has to stay until the last product that uses
// it is removed.
const std::u16string kShared = u"\\Program Files\\Mirelant\\Shared\\QuillonCheck.exe";
// Startup shortcut that installExit writes next to the shared program and uninstallExit removes
// along with it.
const std::u16string kShortcut = u"\\Windows\\StartUp\\QuillonCheck.lnk";

// Gives 0 when stat fails, for example when the file is missing. A different number after a step
// means a new file now sits at the path rather than the old one being kept.
ino_t inodeOf(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Puts the built library into the device under AppMgr and loads it from the device root, so every
// export runs against the same device the test inspects.
class SetupLibraryTest : public InstallTest {
  protected:
    void SetUp() override {
        InstallTest::SetUp();
        copyIn(BuiltFiles::setupLibrary(), u"\\Windows\\AppMgr\\Orlavo\\QuillonSetup.dll");
        library = ce::Library::load(root(), u"\\Windows\\AppMgr\\Orlavo\\QuillonSetup.dll")
                      .toOptional();
        // An ASSERT in SetUp only returns from SetUp, so the checks below it are skipped when
        // loading fails, and the test body then reports nothing useful.
        ASSERT_TRUE(library);
        installExit_ = library->function<ce::InstallExitFunction>(ce::kInstallExitExport);
        uninstallInit_ = library->function<ce::UninstallInitFunction>(ce::kUninstallInitExport);
        uninstallExit_ = library->function<ce::UninstallExitFunction>(ce::kUninstallExitExport);
        ASSERT_TRUE(installExit_ && uninstallInit_ && uninstallExit_);
        // InstallInit is only required to be exported; none of these tests calls it.
        ASSERT_TRUE(library->function<ce::InstallInitFunction>(ce::kInstallInitExport));
    }

    // Each export with what it showed on standard error.
    std::pair<int, std::string> installExit(const std::u16string& folder = kFolder) {
        ::testing::internal::CaptureStderr();
        // A null window handle and the folder; the five trailing arguments are all zero here.
        const int result = installExit_(nullptr, folder.c_str(), 0, 0, 0, 0, 0);
        return {result, ::testing::internal::GetCapturedStderr()};
    }
    std::pair<int, std::string> uninstallInit(const std::u16string& folder = kFolder) {
        ::testing::internal::CaptureStderr();
        const int result = uninstallInit_(nullptr, folder.c_str());
        return {result, ::testing::internal::GetCapturedStderr()};
    }
    int uninstallExit() { return uninstallExit_(nullptr); }

    // Registers a user notification for the application on the test's own device. Event triggers
    // wait for a time change and Time triggers get a fixed start. If setting fails, it records a
    // non-fatal failure and returns 0.
    ce::NotificationHandle setTrigger(const std::u16string& application, ce::TriggerType type) {
        ce::NotificationTrigger trigger;
        trigger.type = type;
        trigger.event =
            type == ce::TriggerType::Event ? ce::SystemEvent::TimeChange : ce::SystemEvent::None;
        trigger.application = application;
        if (type == ce::TriggerType::Time) trigger.start = {2030, 1, 2, 1, 9, 0, 0, 0};
        ce::Device device = openDevice();
        const auto handle = ce::setUserNotification(device, trigger);
        EXPECT_TRUE(handle);
        return handle ? *handle : 0;
    }

    // Stays a member for the whole test, alongside the export pointers resolved from it.
    std::optional<ce::Library> library;

  private:
    ce::InstallExitFunction* installExit_ = nullptr;
    ce::UninstallInitFunction* uninstallInit_ = nullptr;
    ce::UninstallExitFunction* uninstallExit_ = nullptr;
};

TEST_F(SetupLibraryTest, InstallExitRegistersPlacesTheSharedCheckAndItsShortcut) {
    copyIn(BuiltFiles::checkProgramOfVersion("1.5"), kFolder + u"\\QuillonCheck.exe");
    const auto [result, shown] = installExit();
    EXPECT_EQ(result, ce::kInstallExitDone);
    EXPECT_EQ(shown, "");

    // "Path" holds the folder without its terminating zero.
    const auto path = registry().getValue(ce::RegRoot::CurrentUser,
                                          u"Software\\Mirelant\\Quillon2\\Orlavo", u"Path");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->type, ce::RegType::Sz);
    std::vector<std::uint8_t> expected = ce::stringBytes(kFolder);
    // Drops the last two bytes, the UTF-16 terminating zero that stringBytes appends, to match the
    // value the expectation above describes.
    expected.resize(expected.size() - 2);
    EXPECT_EQ(path->data, expected);

    EXPECT_EQ(ce::getFileVersion(root(), kShared), (ce::FileVersion{1, 5, 0, 0}));
    // 49 is the 47 characters of kShared plus its two quotes.
    EXPECT_EQ(readFile(host(kShortcut)),
              "49#\"\\Program Files\\Mirelant\\Shared\\QuillonCheck.exe\"");
}

// One case of the shared-program rule. "replaced" says whether a new file sits at kShared
// afterwards, which the inode comparison tells.
struct SharedCheckCase {
    const char* installed;  // version of the shared program already there; "" none, "?" unreadable
    bool replaced;
    const char* after;  // version of the shared program afterwards
};

class SharedCheckVersionTest : public SetupLibraryTest,
                               public ::testing::WithParamInterface<SharedCheckCase> {};

// The package's check program is version 1.2 in every case.
TEST_P(SharedCheckVersionTest, ANewerSharedCheckProgramIsKept) {
    const SharedCheckCase& c = GetParam();
    copyIn(BuiltFiles::checkProgramOfVersion("1.2"), kFolder + u"\\QuillonCheck.exe");
    const std::string installed = c.installed;
    // Bytes that are not a program, so no version can be read from the existing file.
    if (installed == "?") {
        writeIn(kShared, "not a program");
    } else if (!installed.empty()) {
        copyIn(BuiltFiles::checkProgramOfVersion(installed), kShared);
    }
    // Taken before installExit so the comparison below can tell a kept file from one put in its
    // place.
    const ino_t before = inodeOf(host(kShared));

    EXPECT_EQ(installExit().first, ce::kInstallExitDone);
    const auto version = ce::getFileVersion(root(), kShared);
    ASSERT_TRUE(version);
    EXPECT_EQ(std::to_string(version->majorVersion) + "." + std::to_string(version->minorVersion),
              c.after);
    EXPECT_EQ(inodeOf(host(kShared)) != before, c.replaced);
}

// With the package at 1.2, an equal version is still replaced, only strictly newer ones (1.5, 2.0)
// are kept, and both a missing and an unreadable file receive the package's copy.
INSTANTIATE_TEST_SUITE_P(Versions, SharedCheckVersionTest,
                         ::testing::Values(SharedCheckCase{"", true, "1.2"},
                                           SharedCheckCase{"1.2", true, "1.2"},
                                           SharedCheckCase{"1.5", false, "1.5"},
                                           SharedCheckCase{"2.0", false, "2.0"},
                                           SharedCheckCase{"?", true, "1.2"}));

// The existing program is kept only when its major, or equal major and its minor, is greater than
// the package's. A missing existing version never keeps it, and a missing package version never
// keeps it either, even against 0xFFFF.0xFFFF.
TEST(SharedCheckRule, MajorThenMinorDecideAndUnreadableVersionsGiveWay) {
    using V = std::optional<ce::FileVersion>;
    struct Case {
        V existing;
        V package;
        bool kept;
    };
    const Case cases[] = {
        {ce::FileVersion{1, 5}, ce::FileVersion{1, 2}, true},
        {ce::FileVersion{2, 0}, ce::FileVersion{1, 9}, true},
        {ce::FileVersion{1, 2, 9, 9}, ce::FileVersion{1, 2},
         false},  // build and revision count not
        {ce::FileVersion{1, 1}, ce::FileVersion{1, 2}, false},
        {ce::FileVersion{1, 9}, ce::FileVersion{2, 0}, false},
        {std::nullopt, ce::FileVersion{0, 0}, false},
        {ce::FileVersion{0xFFFF, 0xFFFF}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The failure message prints each mostSignificant part, using 0 for a missing version, so
        // the failing case can be identified.
        EXPECT_EQ(setup::keepsExistingCheckProgram(c.existing, c.package), c.kept)
            << (c.existing ? c.existing->mostSignificant() : 0u) << " vs "
            << (c.package ? c.package->mostSignificant() : 0u);
    }
}

// The number before '#' is the length of the quoted target: the path plus two quotes.
TEST(StartupShortcut, TheTextCountsTheQuotedTarget) {
    const std::u16string path48 = u"\\Program Files\\Mirelant\\Shared\\QuillonCheck1.exe";
    ASSERT_EQ(path48.size(), 48u);
    // 48 characters plus 2 quotes gives 50.
    EXPECT_EQ(setup::shortcutText(path48),
              "50#\"\\Program Files\\Mirelant\\Shared\\QuillonCheck1.exe\"");
    // "\a" has 2 characters, so the count is 4.
    EXPECT_EQ(setup::shortcutText(u"\\a"), "4#\"\\a\"");
}

TEST_F(SetupLibraryTest, InstallExitFailsWhenTheSharedProgramOrTheShortcutCannotBePlaced) {
    // No check program in the package: the copy fails, without a message.
    auto [result, shown] = installExit();
    EXPECT_EQ(result, ce::kInstallExitUninstall);
    EXPECT_EQ(shown, "");
    EXPECT_FALSE(exists(kShortcut));

    copyIn(BuiltFiles::checkProgramOfVersion("1.2"), kFolder + u"\\QuillonCheck.exe");
    // With the StartUp folder gone the shortcut cannot be written, even though the copy now
    // succeeds; only this failure prints a message.
    fs::remove_all(host(u"\\Windows\\StartUp"));
    std::tie(result, shown) = installExit();
    EXPECT_EQ(result, ce::kInstallExitUninstall);
    EXPECT_EQ(shown, "Error: Can't create startup shortcut!\n");
}

// Registration is tried five times; the steps are called directly so that the pauses between the
// attempts are counted instead of waited for.
TEST_F(SetupLibraryTest, RegistrationIsTriedFiveTimesBeforeItFails) {
    copyIn(BuiltFiles::checkProgramOfVersion("1.2"), kFolder + u"\\QuillonCheck.exe");
    // Four failures leave the fifth attempt to succeed; five failures use up every attempt.
    for (const std::uint32_t failures : {4u, 5u}) {
        SCOPED_TRACE(failures);
        setFault(ce::kRegWriteFailuresValue, failures);
        int pauses = 0;
        ::testing::internal::CaptureStderr();
        ce::Device handle = openDevice();
        // The direct entry takes the device and a pause function in place of a real sleep, so each
        // pause between attempts is counted and no time passes.
        const int result = setup::installExit(handle, nullptr, kFolder,
                                              [&](std::chrono::milliseconds) { ++pauses; });
        const std::string shown = ::testing::internal::GetCapturedStderr();
        // Reset straight after the call so the injected failures reach neither the next round nor
        // the fixture's teardown.
        setFault(ce::kRegWriteFailuresValue, 0);
        if (failures == 4) {
            EXPECT_EQ(result, ce::kInstallExitDone);
            // One pause follows each of the four failed attempts.
            EXPECT_EQ(pauses, 4);
            EXPECT_EQ(shown, "");
        } else {
            EXPECT_EQ(result, ce::kInstallExitUninstall);
            // Only the prefix is compared, since the error code that follows can differ; rfind at
            // position 0 is a starts-with test.
            EXPECT_EQ(shown.rfind("Error: Writing registry error!\nError code: ", 0), 0u) << shown;
        }
    }
}

// Runner notifications are matched regardless of case, including the upper-case spelling, while
// another program's notification stays. Only files ending in .tmp, in any case, are deleted; a
// folder with that name is not. Keys are deleted from the product registration and from
// registry.dat.
TEST_F(SetupLibraryTest, UninstallInitClearsTheRunnersNotificationsTempFilesAndKeys) {
    registerProduct(u"Orlavo", kFolder);
    setTrigger(kRunner, ce::TriggerType::Time);
    setTrigger(u"\\PROGRAM FILES\\orlavo\\orlavoutil.exe", ce::TriggerType::Event);
    setTrigger(u"\\Program Files\\Other\\OtherUtil.exe", ce::TriggerType::Time);
    // Both spellings of the extension are removed; keep.dat must survive.
    for (const auto* file : {u"\\a.tmp", u"\\b.TMP", u"\\keep.dat"}) writeIn(kFolder + file, "x");
    fs::create_directories(host(kFolder + u"\\folder.tmp"));

    auto reg = registry();
    for (const auto* key : {u"Software\\Test\\One", u"Software\\Test\\Two\\Deep",
                            u"Software\\Test\\Three", u"Software\\Test\\Keep\\Child"}) {
        ASSERT_TRUE(reg.openKey(ce::RegRoot::CurrentUser, key, true));
    }
    // The long line, read in pieces, would name "Software\Test\Keep" first.
    const std::u16string longLine = u"Software\\Test\\Keep" + std::u16string(250, u'\\') + u"Child";
    // The leading FEFF is dropped as the first character. The last line begins with a backslash
    // and has no line end, yet it still names a key.
    const std::u16string list = u"\xFEFFSoftware\\Test\\One\r\nSoftware\\Test\\Two\\Deep\r\n" +
                                longLine + u"\r\n\\Software\\Test\\Three";
    std::string bytes;
    // Written as UTF-16 little-endian: low byte first, then high byte.
    for (const char16_t c : list) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    writeIn(kFolder + u"\\registry.dat", bytes);

    const auto [result, shown] = uninstallInit();
    EXPECT_EQ(result, ce::kUninstallInitContinue);
    EXPECT_EQ(shown, "");

    const auto left = notifications();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].application, u"\\Program Files\\Other\\OtherUtil.exe");
    EXPECT_FALSE(exists(kFolder + u"\\a.tmp"));
    EXPECT_FALSE(exists(kFolder + u"\\b.TMP"));
    EXPECT_TRUE(exists(kFolder + u"\\keep.dat"));
    EXPECT_TRUE(exists(kFolder + u"\\folder.tmp"));
    EXPECT_FALSE(keyExists(u"Software\\Mirelant\\Quillon2\\Orlavo"));
    EXPECT_FALSE(keyExists(u"Software\\Test\\One"));
    EXPECT_FALSE(keyExists(u"Software\\Test\\Two\\Deep"));
    // Only the listed key is deleted, so its parent Two remains.
    EXPECT_TRUE(keyExists(u"Software\\Test\\Two"));
    EXPECT_FALSE(keyExists(u"Software\\Test\\Three"));
    EXPECT_TRUE(keyExists(u"Software\\Test\\Keep\\Child"));
}

// The first character of the text is dropped whatever it is. Lines split on CR or LF, and empty
// lines are dropped.
TEST(RemovalList, LinesLoseTheirLineEndsAndTheFirstCharacterIsTheMark) {
    const auto parse = [](const std::u16string& text) {
        std::vector<std::uint8_t> bytes;
        for (const char16_t c : text) {
            bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        return setup::parseRemovalList(bytes);
    };
    using Keys = std::vector<std::u16string>;
    EXPECT_EQ(parse(u"\xFEFF"
                    u"A\r\nB\nC\r\r\n\r\nD"),
              (Keys{u"A", u"B", u"C", u"D"}));
    EXPECT_EQ(parse(u"XA\r\n"), (Keys{u"A"}));  // whatever the first character is
    EXPECT_EQ(parse(u""), Keys{});
    // 259 characters are still kept. At 260 the line is dropped, and reading goes on with the next
    // line.
    EXPECT_EQ(parse(u"\xFEFF" + std::u16string(259, u'k')), (Keys{std::u16string(259, u'k')}));
    EXPECT_EQ(parse(u"\xFEFF" + std::u16string(260, u'k') + u"\r\nB"), (Keys{u"B"}));
}

// The parameter is how many times clearing the runner's notifications is made to fail.
class ClearFailureTest : public SetupLibraryTest,
                         public ::testing::WithParamInterface<std::uint32_t> {};

// A deletion that fails once is tried again; one that fails twice keeps the product installed.
TEST_P(ClearFailureTest, ARunnerNotificationThatCannotBeClearedCancelsTheRemoval) {
    const std::uint32_t failures = GetParam();
    registerProduct(u"Orlavo", kFolder);
    setTrigger(kRunner, ce::TriggerType::Time);
    writeIn(kFolder + u"\\a.tmp", "x");
    // The fault applies only to clearing notifications of kRunner, named through this value under
    // the faults key.
    ASSERT_TRUE(registry().setString(ce::RegRoot::LocalMachine, ce::kRegFaultsKey,
                                     ce::kNotificationClearApplicationValue, kRunner));
    setFault(ce::kNotificationClearFailuresValue, failures);

    const auto [result, shown] = uninstallInit();
    // One failure is retried and succeeds, so the removal carries on as usual.
    if (failures < 2) {
        EXPECT_EQ(result, ce::kUninstallInitContinue);
        EXPECT_EQ(shown, "");
        EXPECT_TRUE(notifications().empty());
        return;
    }
    EXPECT_EQ(result, ce::kUninstallInitDoNotUninstall);
    EXPECT_EQ(shown,
              "Orlavo: Setup can't properly cleanup program notifications.\n\nPlease reboot the "
              "phone and try uninstall the program again.\n");
    // After a refusal nothing else is cleaned up: the notification, the temp file and the product
    // key all remain.
    EXPECT_EQ(notifications().size(), 1u);
    EXPECT_TRUE(exists(kFolder + u"\\a.tmp"));
    EXPECT_TRUE(keyExists(u"Software\\Mirelant\\Quillon2\\Orlavo"));
}

INSTANTIATE_TEST_SUITE_P(Failures, ClearFailureTest, ::testing::Values(1u, 2u));

TEST_F(SetupLibraryTest, UninstallExitRemovesTheSharedCheckOnlyAfterTheLastProduct) {
    copyIn(BuiltFiles::checkProgramOfVersion("1.2"), kFolder + u"\\QuillonCheck.exe");
    ASSERT_EQ(installExit().first, ce::kInstallExitDone);
    // A second registered product under Quillon2 means the shared check is still in use.
    registerProduct(u"Demo", u"\\Program Files\\Demo");

    // Orlavo's removal: Demo still uses the boot check.
    ASSERT_EQ(uninstallInit().first, ce::kUninstallInitContinue);
    EXPECT_EQ(uninstallExit(), ce::kUninstallExitDone);
    EXPECT_TRUE(exists(kShared));
    EXPECT_TRUE(exists(kShortcut));
    EXPECT_TRUE(keyExists(u"Software\\Mirelant\\Quillon2\\Demo"));

    // Demo's removal; the product's own settings key keeps "Mirelant".
    ASSERT_TRUE(
        registry().setDword(ce::RegRoot::CurrentUser, u"Software\\Mirelant\\Orlavo", u"Notify", 1));
    ASSERT_EQ(uninstallInit(u"\\Program Files\\Demo").first, ce::kUninstallInitContinue);
    EXPECT_EQ(uninstallExit(), ce::kUninstallExitDone);
    EXPECT_FALSE(exists(kShared));
    EXPECT_FALSE(exists(kShortcut));
    EXPECT_FALSE(exists(u"\\Program Files\\Mirelant"));
    // Only the emptied Mirelant folder goes; its parent stays.
    EXPECT_TRUE(exists(u"\\Program Files"));
    EXPECT_FALSE(keyExists(u"Software\\Mirelant\\Quillon2"));
    EXPECT_TRUE(keyExists(u"Software\\Mirelant"));

    // Without any key left below it, "Mirelant" goes too.
    ASSERT_TRUE(registry().deleteKey(ce::RegRoot::CurrentUser, u"Software\\Mirelant\\Orlavo"));
    ASSERT_TRUE(
        registry().openKey(ce::RegRoot::CurrentUser, u"Software\\Mirelant\\Quillon2", true));
    EXPECT_EQ(uninstallExit(), ce::kUninstallExitDone);
    EXPECT_FALSE(keyExists(u"Software\\Mirelant"));
    EXPECT_TRUE(keyExists(u"Software"));
}

}  // namespace
}  // namespace orlavo::test
