// Clients of the service socket that connect and then say nothing, or only part of a line: the
// service must go on firing notifications and answering other requesters while they hang, close
// each of them after its time, and keep only a bounded number of them.
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "core/unique_fd.h"
#include "device/service/service_lock.h"
#include "platform/notify/notifications.h"
#include "platform/notify/service_channel.h"
#include "platform/base/time.h"
#include "tests/device/service/service_fixture.h"

namespace orlavo::test {
namespace {

using Clock = std::chrono::steady_clock;

// How long the service gives a client to send its request line.
constexpr auto kLineTime = std::chrono::seconds(2);
// The most connections the service keeps reading at once.
constexpr std::size_t kMaxConnections = 64;
// The runner drops an event that starts later than this after its time.
constexpr ce::FileTime kStaleAfter = 60 * ce::kTicksPerSecond;

// One client connection; it collects what the service sends until the service closes it.
class Client {
  public:
    Client(const ce::DeviceRoot& root, std::string_view sent) {
        const auto address = ce::ServiceAddress::of(root);
        if (!address) return;
        fd_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd_ || ::connect(fd_.get(), address->data(), address->size()) != 0) {
            fd_.reset();
            return;
        }
        if (!sent.empty() && ::send(fd_.get(), sent.data(), sent.size(), MSG_NOSIGNAL) !=
                                 static_cast<ssize_t>(sent.size())) {
            fd_.reset();
        }
    }

    bool connected() const { return static_cast<bool>(fd_); }

    // Takes in what has arrived without waiting; true once the service has closed its end.
    bool closed() {
        while (fd_ && !closed_) {
            char buffer[64];
            const ssize_t got = ::recv(fd_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                received_.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                closed_ = true;
            } else if (errno != EINTR) {
                break;
            }
        }
        return closed_;
    }

    // Waits (bounded) until the service closes its end.
    bool waitClosed() {
        const auto until = Clock::now() + kWaitLimit;
        while (!closed()) {
            if (Clock::now() > until) return false;
            pollfd entry{fd_.get(), POLLIN, 0};
            (void)::poll(&entry, 1, 20);
        }
        return true;
    }

    const std::string& received() const { return received_; }

  private:
    UniqueFd fd_;
    std::string received_;
    bool closed_ = false;
};

// `count` clients that hang: every other one sends nothing, the rest half a request word.
std::vector<Client> hangingClients(const ce::DeviceRoot& root, std::size_t count) {
    std::vector<Client> clients;
    clients.reserve(count);
    for (std::size_t i = 0; i < count; ++i) clients.emplace_back(root, i % 2 == 0 ? "" : "reb");
    return clients;
}

ce::NotificationTrigger trigger(ce::TriggerType type, std::u16string application,
                                ce::FileTime at = 0) {
    ce::NotificationTrigger result;
    result.type = type;
    if (type == ce::TriggerType::Event) result.event = ce::SystemEvent::TimeChange;
    result.application = std::move(application);
    if (at != 0) result.start = ce::fileTimeToSystemTime(at);
    return result;
}

class IdleClientsTest : public ServiceTest {
  protected:
    // Waits (bounded) for the log's entries of `kind` to number at least `count`.
    std::vector<ce::LogEntry> waitForLog(const std::string& kind, std::size_t count) const {
        std::vector<ce::LogEntry> entries;
        (void)eventually([&] { return (entries = log(kind)).size() >= count; }, kWaitLimit);
        return entries;
    }
};

TEST_F(IdleClientsTest, DueNotificationAndClockChangeAreNotHeldUpByHangingClients) {
    startService();
    const auto due = install("due.exe");
    const auto changed = install("changed.exe");
    ASSERT_TRUE(ce::setUserNotification(dev(), trigger(ce::TriggerType::Event, changed)));
    const ce::FileTime at = deviceNow() + 2 * ce::kTicksPerSecond;
    ASSERT_TRUE(ce::setUserNotification(dev(), trigger(ce::TriggerType::Time, due, at)));

    const auto hanging = hangingClients(root(), 200);
    ASSERT_TRUE(
        std::all_of(hanging.begin(), hanging.end(), [](const auto& c) { return c.connected(); }));
    ASSERT_TRUE(waitForRuns("due.exe", 1));
    const auto started = waitForLog("notification", 1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].fields["application"], "\\Program Files\\Test\\due.exe");
    const auto dueAt = started[0].fields["due"].get<ce::FileTime>();
    EXPECT_GE(started[0].time, dueAt);
    EXPECT_LT(started[0].time - dueAt, kStaleAfter);

    // A clock change requested while another crowd hangs is carried out and answered.
    const auto more = hangingClients(root(), 200);
    RunningProgram setClock({CEDEVICE, "set-clock", device.string(), "2031-05-06 11:00:00"},
                            folder.path());
    ASSERT_TRUE(waitForRuns("changed.exe", 1));
    const auto answered = setClock.wait();
    EXPECT_EQ(answered.exitCode, 0) << answered.err;
}

TEST_F(IdleClientsTest, HalfALineIsClosedAfterItsTimeWithoutHoldingUpOthers) {
    startService();
    const auto opened = Clock::now();
    Client half(root(), "time-ch");
    ASSERT_TRUE(half.connected());

    ASSERT_EQ(ce::requestService(root(), ce::ServiceRequest::TimeChange), ce::ServiceAnswer::Done);
    // Answered while the hanging client still waits for its time, unless this machine is so
    // slow that the answer itself took that long.
    const bool halfStillOpen = !half.closed();
    EXPECT_TRUE(halfStillOpen || Clock::now() - opened >= kLineTime);

    ASSERT_TRUE(half.waitClosed());
    EXPECT_GE(Clock::now() - opened, kLineTime);
    EXPECT_EQ(half.received(), "error\n");
}

TEST_F(IdleClientsTest, OneConnectionOverTheLimitClosesTheOldestIdleOne) {
    startService();
    std::vector<Client> clients;
    clients.reserve(kMaxConnections + 1);
    for (std::size_t i = 0; i <= kMaxConnections; ++i) {
        clients.emplace_back(root(), "");
        ASSERT_TRUE(clients.back().connected());
    }
    // The oldest is shed without an answer; every other one is kept until its time runs out and
    // is then told so.
    for (auto& client : clients) ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(clients[0].received(), "");
    for (std::size_t i = 1; i < clients.size(); ++i) {
        EXPECT_EQ(clients[i].received(), "error\n") << "connection " << i;
    }
    // The service still serves.
    EXPECT_EQ(ce::requestService(root(), ce::ServiceRequest::TimeChange), ce::ServiceAnswer::Done);
}

TEST_F(IdleClientsTest, StopsSentTogetherAreAnsweredOnceTheServiceIsGone) {
    const pid_t service = startService();
    ASSERT_GT(service, 0);
    const auto hanging = hangingClients(root(), 200);
    RunningProgram first({CEDEVICE, "stop", device.string()}, folder.path());
    RunningProgram second({CEDEVICE, "stop", device.string()}, folder.path());
    for (auto* stop : {&first, &second}) {
        const auto answered = stop->wait();
        EXPECT_EQ(answered.exitCode, 0) << answered.err;
        // Answered only once the service has let go of the device.
        EXPECT_FALSE(device::ServiceLock::runningService(root()));
    }
    EXPECT_GT(startService(), 0);
}

}  // namespace
}  // namespace orlavo::test
