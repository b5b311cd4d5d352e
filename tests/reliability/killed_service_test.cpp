// The device service killed with SIGKILL and started again, round after round, on a device with
// the product installed: the event that fell due while the device was down is performed once when
// it is up again, the engine arms the next one, and nothing fires twice.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "platform/ipc/named_event.h"
#include "platform/base/text.h"
#include "recorder_events.h"
#include "reliability_device.h"
#include "shared_store.h"

namespace orlavo::reliability {
namespace {

using namespace std::chrono_literals;

constexpr int kEvents = 6;
constexpr std::u16string_view kRecorder = u"\\Windows\\recorder.exe";

// Gone, or a zombie nobody has reaped yet: either way it runs no more.
bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto close = text.rfind(')');
    return !stat.is_open() || text.empty() ||
           (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z');
}

class KilledService : public ::testing::Test {
  protected:
    // How often the recorder was started with "event <n>".
    int performed(int n) const {
        int count = 0;
        for (const auto& entry : device.log("program")) {
            if (entry.fields.value("path", "") == ce::toUtf8(kRecorder) &&
                entry.fields.value("arguments", "") == "event " + std::to_string(n)) {
                ++count;
            }
        }
        return count;
    }

    std::optional<ce::FileTime> armedTime() const {
        for (const auto& entry : device.runnerNotifications()) {
            if (entry.trigger.type == ce::TriggerType::Time && !entry.trigger.arguments.empty()) {
                return ce::systemTimeToFileTime(entry.trigger.start);
            }
        }
        return std::nullopt;
    }

    ReliabilityDevice device{DeviceSetup::kInstalled};
};

TEST_F(KilledService, FiresWhatFellDueWhileItWasDownOnce) {
    std::filesystem::copy_file(RECORDER, device.host(u"\\Windows") / "recorder.exe");
    // Events an hour apart from a whole minute on, each due while the device is down.
    const ce::FileTime now = device.now();
    const ce::FileTime first = now - now % ce::kTicksPerMinute + ce::kTicksPerHour;
    const auto due = [&](int n) {
        return first + static_cast<ce::FileTime>(n) * ce::kTicksPerHour;
    };
    std::vector<ORVItem> events;
    for (int n = 0; n < kEvents; ++n) {
        events.push_back(programEvent(static_cast<std::uint32_t>(n + 1), due(n),
                                      std::u16string(kRecorder),
                                      ce::toUtf16("event " + std::to_string(n))));
    }
    device.saveStore(events);
    ASSERT_NO_FATAL_FAILURE(recalculateInChild(device));
    ASSERT_EQ(armedTime(), due(0));

    std::mt19937 random(3);
    pid_t service = device.startService();
    ASSERT_GT(service, 0);
    for (int n = 0; n < kEvents; ++n) {
        SCOPED_TRACE("event " + std::to_string(n));
        // Up for a moment with nothing due, then killed as by a pulled battery.
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 200));
        ASSERT_EQ(::kill(service, SIGKILL), 0);
        ASSERT_TRUE(eventually([&] { return ended(service); }));

        // The event falls due while the device is down; within the minute the runner accepts.
        device.setClock(due(n) + 10 * ce::kTicksPerSecond);
        service = device.startService();
        ASSERT_GT(service, 0);
        ASSERT_TRUE(eventually([&] {
            return performed(n) > 0 && (n + 1 == kEvents || armedTime() == due(n + 1));
        })) << "performed "
            << performed(n) << " times";
    }
    // Once more down and up with nothing due: nothing fires again.
    ASSERT_EQ(::kill(service, SIGKILL), 0);
    ASSERT_TRUE(eventually([&] { return ended(service); }));
    device.startService();
    std::this_thread::sleep_for(2s);
    for (int n = 0; n < kEvents; ++n) EXPECT_EQ(performed(n), 1) << "event " << n;
    // The runner logged each as performed, once.
    for (int n = 0; n < kEvents; ++n) {
        int outcomes = 0;
        for (const auto& entry : device.log("event")) {
            if (entry.fields.value("uid", 0) != n + 1) continue;
            ++outcomes;
            EXPECT_EQ(entry.fields.value("outcome", ""), "performed") << "event " << n;
        }
        EXPECT_EQ(outcomes, 1) << "event " << n;
    }
    std::printf(
        "[ figures  ] %d kills of the device service; each of %d events that fell due "
        "while it was down performed once\n",
        kEvents + 1, kEvents);
}

}  // namespace
}  // namespace orlavo::reliability
