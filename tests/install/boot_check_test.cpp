// The boot check as the device runs it at boot: a real process in the shared folder.
#include <gtest/gtest.h>

#include "install_test_support.h"
#include "platform/store/clock.h"
#include "platform/files/process.h"

namespace orlavo::test {
namespace {

const std::u16string kShared = u"\\Program Files\\Mirelant\\Shared\\QuillonCheck.exe";

class BootCheckTest : public InstallTest {
  protected:
    void SetUp() override {
        InstallTest::SetUp();
        copyIn(BuiltFiles::checkProgram(), kShared);
    }

    // Runs the check and returns the device's local time just before it started.
    ce::FileTime runCheck() {
        ce::Device device = openDevice();
        const ce::FileTime before = device.clock().localNow();
        auto process = ce::startProcess(device, kShared, u"");
        EXPECT_TRUE(process) << process.error().message();
        if (!process) return before;
        EXPECT_EQ(process->wait(60'000), ce::Process::WaitResult::Exited);
        EXPECT_EQ(process->exitCode(), 0);
        return before;
    }

    ce::DeviceRoot rootValue = root();
};

ce::FileTime startOf(const ce::NotificationTrigger& trigger) {
    return ce::systemTimeToFileTime(trigger.start).value_or(0);
}

TEST_F(BootCheckTest, EachRegisteredProductsRunnerIsStartedTwentySecondsAfterThePrevious) {
    registerProduct(u"Orlavo", u"\\Program Files\\Orlavo");
    // A registration without "Path", or with an empty one, uses no slot.
    ASSERT_TRUE(registry().openKey(ce::RegRoot::CurrentUser,
                                   u"Software\\Mirelant\\Quillon2\\NoPath", true));
    registerProduct(u"Empty", u"");
    registerProduct(u"Demo", u"\\Storage Card\\Demo");
    registerProduct(u"Third", u"\\Program Files\\Third");

    const ce::FileTime before = runCheck();
    const auto armed = notifications();
    ASSERT_EQ(armed.size(), 3u);
    const std::u16string runners[] = {u"\\Program Files\\Orlavo\\OrlavoUtil.exe",
                                      u"\\Storage Card\\Demo\\DemoUtil.exe",
                                      u"\\Program Files\\Third\\ThirdUtil.exe"};
    const ce::FileTime first = startOf(armed[0]);
    // About 40 s after the check started: generous for a loaded machine.
    EXPECT_GE(first, before + 40 * ce::kTicksPerSecond);
    EXPECT_LT(first, before + 70 * ce::kTicksPerSecond);
    for (std::size_t i = 0; i < armed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(armed[i].size, 52u);
        EXPECT_EQ(armed[i].type, ce::TriggerType::Time);
        EXPECT_EQ(armed[i].event, ce::SystemEvent::None);
        EXPECT_EQ(armed[i].application, runners[i]);
        EXPECT_EQ(armed[i].arguments, u"");
        EXPECT_EQ(armed[i].end, ce::SystemTime{});
        EXPECT_EQ(startOf(armed[i]), first + i * 20 * ce::kTicksPerSecond);
    }
}

TEST_F(BootCheckTest, WithoutRegistrationsNothingIsSet) {
    runCheck();
    EXPECT_TRUE(notifications().empty());
    ASSERT_TRUE(
        registry().openKey(ce::RegRoot::CurrentUser, u"Software\\Mirelant\\Quillon2", true));
    runCheck();
    EXPECT_TRUE(notifications().empty());
}

}  // namespace
}  // namespace orlavo::test
