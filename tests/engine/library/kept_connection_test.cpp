// The engine's worker keeps its device.db connection from one recalculation to the next. A
// device.db that was replaced meanwhile (a device made anew at the same place while an editor keeps
// the library loaded) must get the next arming, not the removed file the old connection still has.
#include <gtest/gtest.h>

#include <optional>

#include "engine/orlavo_engine_api.h"
#include "engine_test_support.h"
#include "platform/store/device_db.h"

namespace orlavo::test {
namespace {

TEST(KeptConnectionTest, ARecalculationAfterDeviceDbWasReplacedArmsTheNewOne) {
    EngineDevice device;
    device.setClockToStart();
    device.writeStore({onceEvent(1, minutesAfterStart(60))});
    auto listener = device.listen();
    auto library = device.load();
    ASSERT_TRUE(library);
    auto* calculate = library->function<CalculateEventsFunction>(kCalculateEventsExport);
    ASSERT_NE(calculate, nullptr);
    const auto recalculate = [&] {
        ASSERT_EQ(calculate(), 1);
        ASSERT_EQ(listener.wait(60'000), ce::EventWait::Signaled);
    };

    recalculate();
    ASSERT_EQ(device.runnerNotifications().size(), 2u) << "time trigger and time-change trigger";

    const auto db = device.root().dbPath();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(db.string() + suffix);
    }
    {
        auto fresh = ce::DeviceDb::open(device.root(), ce::DeviceDb::OpenMode::Create);
        ASSERT_TRUE(fresh && ce::Registry::ensureSchema(*fresh));
    }
    device.setClockToStart();
    ASSERT_TRUE(device.runnerNotifications().empty());

    recalculate();
    EXPECT_EQ(device.runnerNotifications().size(), 2u) << "armed in the device.db now in place";
}

}  // namespace
}  // namespace orlavo::test
