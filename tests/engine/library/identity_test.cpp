#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/engine_identity.h"
#include "engine/orlavo_engine_api.h"
#include "engine_test_support.h"
#include "platform/ipc/mutex_lock.h"
#include "platform/ipc/named_mutex.h"

namespace orlavo::test {
namespace {

TEST(EngineIdentityTest, EverythingFollowsFromTheLibraryPath) {
    const ce::DeviceRoot root("/nonexistent-device");
    const auto identity = EngineIdentity::of(root, u"\\Program Files\\Orlavo\\Orlavo.dll");
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->libraryFolder(), u"\\Program Files\\Orlavo\\");
    EXPECT_EQ(identity->store().devicePath(), u"\\Program Files\\Orlavo\\storage.dat");
    EXPECT_EQ(identity->pluginName(), u"Orlavo");
    EXPECT_EQ(identity->runnerPath(), u"\\Program Files\\Orlavo\\OrlavoUtil.exe");
    EXPECT_EQ(identity->changeEventName(), u"OrlavoPluginChangeEvent");
    EXPECT_EQ(identity->activeValuePath(),
              u"HKEY_CURRENT_USER\\Software\\Mirelant\\Quillon2\\Orlavo\\Active");
    EXPECT_EQ(identity->calculationMutexName(), u"$PROGRAM FILES$ORLAVO$STORAGE.DAT$CALCULATE");
    EXPECT_EQ(identity->waitMutexName(), u"$PROGRAM FILES$ORLAVO$STORAGE.DAT$CALCULATE$WAIT");

    // The plug-in name is the folder's name, not the library's.
    const auto renamed = EngineIdentity::of(root, u"\\Apps\\Demo\\Engine.dll");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->runnerPath(), u"\\Apps\\Demo\\DemoUtil.exe");

    // A library in "\" has no folder to be named after.
    EXPECT_FALSE(EngineIdentity::of(root, u"\\Orlavo.dll"));
}

// A copy in a folder named Demo is another engine: it arms DemoUtil.exe of its folder, tells
// "DemoPluginChangeEvent", and waits for its own calculation mutex.
TEST(EngineIdentityTest, ALibraryCopiedIntoDemoArmsDemoUtilAndSignalsDemo) {
    EngineDevice device("Demo");
    device.setClockToStart();
    device.writeStore({onceEvent(1, minutesAfterStart(30))});
    ce::NamedEvent listener = device.listen();

    auto calculationMutex = ce::NamedMutex::create(device.root(), device.calculationMutexName());
    ASSERT_TRUE(calculationMutex);
    std::optional<ce::MutexLock> held(std::in_place, *calculationMutex, 0);
    ASSERT_TRUE(held->owns());

    auto library = device.load();
    ASSERT_TRUE(library);
    auto* calculate = library->function<CalculateEventsFunction>(kCalculateEventsExport);
    ASSERT_NE(calculate, nullptr);
    EXPECT_EQ(calculate(), 1);
    // Held by someone else, the calculation mutex keeps the recalculation waiting.
    EXPECT_EQ(listener.wait(500), ce::EventWait::TimedOut);
    EXPECT_TRUE(device.runnerNotifications().empty());

    held.reset();
    ASSERT_EQ(listener.wait(60'000), ce::EventWait::Signaled);
    const auto armed = device.runnerNotifications();
    ASSERT_EQ(armed.size(), 2u);
    for (const Notification& notification : armed) {
        EXPECT_EQ(notification.trigger.application, u"\\Program Files\\Demo\\DemoUtil.exe");
    }
}

// A host program may load the engine by a path relative to its working folder; the engine still
// derives its identity from its real file and arms its runner.
TEST(EngineIdentityTest, ALibraryLoadedByARelativePathArmsItsRunner) {
    EngineDevice device;
    device.setClockToStart();
    device.writeStore({onceEvent(1, minutesAfterStart(30))});
    ce::NamedEvent listener = device.listen();

    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(device.path());
    void* handle = dlopen("fs/Program Files/Orlavo/Orlavo.dll", RTLD_NOW | RTLD_LOCAL);
    std::filesystem::current_path(previous);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto* calculate =
        reinterpret_cast<CalculateEventsFunction*>(dlsym(handle, kCalculateEventsExport));
    ASSERT_NE(calculate, nullptr);
    EXPECT_EQ(calculate(), 1);
    EXPECT_EQ(listener.wait(60'000), ce::EventWait::Signaled);
    const auto armed = device.runnerNotifications();
    EXPECT_FALSE(armed.empty());
    for (const Notification& notification : armed) {
        EXPECT_EQ(notification.trigger.application, device.runnerPath());
    }
    dlclose(handle);
}

}  // namespace
}  // namespace orlavo::test
