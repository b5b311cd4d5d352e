#include "device/service/device_service.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/service/boot_count.h"
#include "device/service/child_processes.h"
#include "device/service/request_reader.h"
#include "device/service/service_listener.h"
#include "device/service/service_lock.h"
#include "device/service/startup_shortcut.h"
#include "platform/base/text.h"
#include "platform/base/unique_fd.h"
#include "platform/files/process.h"
#include "platform/notify/notification_table.h"
#include "platform/notify/notifications.h"
#include "platform/store/clock.h"
#include "platform/store/device_db.h"
#include "platform/store/device_log.h"
#include "platform/store/registry.h"

namespace orlavo::device {

namespace {

using ce::FileTime;

// The longest single sleep: keeps the deadline arithmetic small; a far entry is simply planned
// again after a day.
constexpr FileTime kMaxSleep = ce::kTicksPerDay;
// After device.db could not be read or written (busy beyond its time-out), try again this soon.
constexpr FileTime kRetryAfter = ce::kTicksPerSecond;

constexpr long kNanosPerSecond = 1'000'000'000L;

// SIGTERM, SIGINT and SIGHUP end the service through a signalfd, so it can remove its socket and
// release its lock. Blocked for as long as the service runs; the programs it starts get a clean
// mask from the platform's process start.
class StopSignals {
  public:
    StopSignals() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGTERM);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGHUP);
        blocked_ = ::pthread_sigmask(SIG_BLOCK, &set_, &previous_) == 0;
        if (blocked_) fd_.reset(::signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK));
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    ~StopSignals() {
        fd_.reset();
        if (blocked_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    int fd() const { return fd_.get(); }

  private:
    sigset_t set_{};
    sigset_t previous_{};
    bool blocked_ = false;
    ce::UniqueFd fd_;
};

ce::UniqueFd makeTimer(clockid_t clock) {
    return ce::UniqueFd(::timerfd_create(clock, TFD_CLOEXEC | TFD_NONBLOCK));
}

// The host clock being set (by hand or by a time service) changes the device clock as well: this
// timer never expires, but its read fails with ECANCELED after every such change.
bool watchHostClock(int fd) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    itimerspec timer{};
    timer.it_value.tv_sec = now.tv_sec + 100L * 365 * 24 * 3600;
    return ::timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &timer, nullptr) == 0;
}

// Reads an expired or cancelled timer; true when it was cancelled by a clock change.
bool drainTimer(int fd) {
    std::uint64_t expirations = 0;
    return ::read(fd, &expirations, sizeof expirations) < 0 && errno == ECANCELED;
}

// Takes the connections waiting on the listener, at most as many as the reader keeps, so that a
// flood of them cannot keep the loop from its timers; the rest are taken in the next round.
void acceptWaiting(ServiceListener& listener, RequestReader& reader,
                   std::vector<ServiceConnection>& complete) {
    for (std::size_t taken = 0; taken < RequestReader::kMaxConnections; ++taken) {
        auto fd = listener.accept();
        if (!fd) return;
        reader.add(std::move(*fd), complete);
    }
}

// The test knob that holds the service between the starts of due entries' programs
// (milliseconds; 0 without it).
std::uint32_t claimPause(ce::Device& device) {
    return device.faultValue(ce::kServiceClaimPauseValue).value_or(0);
}

void drainSignals(int fd) {
    signalfd_siginfo info{};
    while (::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
}

class Service {
  public:
    Service(ce::Device& device, ce::DeviceDb& db, ServiceLock lock, ServiceListener listener,
            ce::UniqueFd deadline, ce::UniqueFd hostClock)
        : device_(device),
          db_(&db),
          lock_(std::move(lock)),
          listener_(std::move(listener)),
          deadline_(std::move(deadline)),
          hostClock_(std::move(hostClock)) {}

    void boot(bool reboot);
    // Serves until a stop request or signal; answers the stop requests once the lock is free.
    ServiceEnd serve(int stopSignalFd);

  private:
    void plan();
    void fireTimeChange();
    // Starts the time-change programs when the zone's offset from UTC changed since the last
    // look (a daylight-saving change, a new zone), as a phone does for any change of its clock.
    void checkOffsetChange(const ce::TimeZone& zone, FileTime instant);
    // Waits up to waitMs for the started program to end.
    void start(const ce::NotificationTrigger& trigger, FileTime due, std::uint32_t waitMs = 0);
    void handle(ServiceConnection connection, std::vector<ServiceConnection>& stops);
    void armAfter(FileTime ticks);
    void disarm();

    FileTime now() { return device_.clock().localNow(); }

    ce::Device& device_;
    ce::DeviceDb* db_;  // the Device's connection, until the service closes it
    std::optional<ServiceLock> lock_;
    std::optional<ServiceListener> listener_;
    ce::UniqueFd deadline_;
    ce::UniqueFd hostClock_;
    ChildProcesses children_;
    // The zone and its offset at the last look, to see the offset change.
    std::string zoneName_;
    std::int64_t utcOffset_ = 0;
    bool offsetKnown_ = false;
};

void Service::boot(bool reboot) {
    if (reboot) children_.killAll();
    const auto count = countBoot(*db_);
    if (reboot) {
        (void)ce::appendLog(*db_, "reboot",
                            {{"boot", count ? nlohmann::json(*count) : nlohmann::json(nullptr)}});
    }
    for (const auto& target : startupTargets(device_.root())) {
        if (auto process = ce::startProcess(device_, target, u"")) {
            children_.add(std::move(*process));
        }
    }
}

void Service::start(const ce::NotificationTrigger& trigger, FileTime due, std::uint32_t waitMs) {
    auto process = ce::startProcess(device_, trigger.application, trigger.arguments);
    // A program that is missing cannot start; its entry is gone all the same, as on the platform.
    if (!process) return;
    (void)ce::appendLog(*db_, "notification",
                        {{"application", ce::toUtf8(trigger.application)},
                         {"arguments", ce::toUtf8(trigger.arguments)},
                         {"due", due}});
    // A program that ended during the wait is reaped already and stays out of the list.
    if (waitMs > 0 && process->wait(waitMs) != ce::Process::WaitResult::TimedOut) return;
    children_.add(std::move(*process));
}

// Starts every time notification that is due and sets the deadline for the next one. The due
// entries are all taken out of the database in one go before any of their programs starts: each
// then fires exactly once, and a started program (a runner re-arming) cannot clear one that is
// due with it but not yet taken.
//
// Entries keep local times; each stands for the instant at which that local time comes in the
// device's zone (a time a spring-forward change skips: the end of the gap; a repeated time: its
// first instant). Due are those whose instant has come, which are the entries up to the latest
// local time that has come. The deadline is the next entry's instant or the zone's next offset
// change, whichever is first, so that no deadline outlives a change of the offset.
void Service::plan() {
    ce::DeviceClock& clock = device_.clock();
    const ce::TimeZone zone = clock.zone();
    const FileTime instant = clock.instantNow();
    std::vector<ce::StoredNotification> due;
    if (!ce::claimDueNotifications(*db_, zone.passedLocal(instant), due)) {
        return armAfter(kRetryAfter);
    }
    const std::uint32_t pause = due.size() > 1 ? claimPause(device_) : 0;
    for (std::size_t i = 0; i < due.size(); ++i) {
        const auto at = ce::systemTimeToFileTime(due[i].trigger.start);
        start(due[i].trigger, at.value_or(now()), i + 1 < due.size() ? pause : 0);
    }
    // After the due entries: those that came with the change are started for their time first,
    // and the runners of the time change arm after them.
    checkOffsetChange(zone, instant);
    const auto next = ce::nextDueTime(*db_);
    if (!next) return armAfter(kRetryAfter);
    const FileTime change = zone.nextChange(instant);
    const FileTime nextInstant = *next == ce::kNoTime ? ce::kNoTime : zone.firstInstant(*next);
    const FileTime wake = std::min(nextInstant, change);
    if (wake == ce::kNoTime) return disarm();
    const FileTime nowInstant = clock.instantNow();
    // An entry set in the meantime may already be due: the timer then fires at once.
    armAfter(wake > nowInstant ? wake - nowInstant : 1);
}

void Service::checkOffsetChange(const ce::TimeZone& zone, FileTime instant) {
    const std::int64_t offset = zone.offsetAt(instant);
    const bool changed = offsetKnown_ && (offset != utcOffset_ || zone.name() != zoneName_);
    if (!offsetKnown_ || changed) {
        zoneName_ = zone.name();
        utcOffset_ = offset;
        offsetKnown_ = true;
    }
    if (changed) fireTimeChange();
}

void Service::fireTimeChange() {
    const FileTime now = this->now();
    const ce::TimeZone zone = device_.clock().zone();
    zoneName_ = zone.name();
    utcOffset_ = zone.offsetAt(device_.clock().instantNow());
    offsetKnown_ = true;
    const auto entries = ce::eventNotifications(*db_, ce::SystemEvent::TimeChange);
    if (!entries) return;
    for (const auto& entry : *entries) start(entry.trigger, now);
}

// The deadline is on the monotonic clock, which no clock setting moves; a change of the device
// clock comes with a request (or the host-clock watch) and plans again.
void Service::armAfter(FileTime ticks) {
    ticks = std::min(ticks, kMaxSleep);
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    itimerspec timer{};
    const long nanos = now.tv_nsec + static_cast<long>(ticks % ce::kTicksPerSecond) * 100;
    timer.it_value.tv_sec =
        now.tv_sec + static_cast<time_t>(ticks / ce::kTicksPerSecond) + nanos / kNanosPerSecond;
    timer.it_value.tv_nsec = nanos % kNanosPerSecond;
    (void)::timerfd_settime(deadline_.get(), TFD_TIMER_ABSTIME, &timer, nullptr);
}

void Service::disarm() {
    const itimerspec timer{};
    (void)::timerfd_settime(deadline_.get(), 0, &timer, nullptr);
}

void Service::handle(ServiceConnection connection, std::vector<ServiceConnection>& stops) {
    if (!connection.request) return connection.answer("error");
    switch (*connection.request) {
        case ce::ServiceRequest::Wake:
            return;  // the loop plans after every wake
        case ce::ServiceRequest::TimeChange:
            fireTimeChange();
            plan();
            return connection.answer(ce::kServiceDone);
        case ce::ServiceRequest::Reboot:
            boot(true);
            plan();
            return connection.answer(ce::kServiceDone);
        case ce::ServiceRequest::Stop:
            stops.push_back(std::move(connection));
            return;
    }
}

ServiceEnd Service::serve(int stopSignalFd) {
    enum Slot { kListener, kSignals, kDeadline, kHostClock, kFixedSlots };
    std::vector<ServiceConnection> stops;
    std::vector<ServiceConnection> requests;
    RequestReader reader;
    bool signalled = false;
    plan();
    while (stops.empty() && !signalled) {
        std::vector<pollfd> fds = {{listener_->fd(), POLLIN, 0},
                                   {stopSignalFd, POLLIN, 0},
                                   {deadline_.get(), POLLIN, 0},
                                   {hostClock_.get(), POLLIN, 0}};
        reader.appendPollFds(fds);
        const std::size_t childSlots = fds.size();
        for (const int fd : children_.endFds()) fds.push_back({fd, POLLIN, 0});
        // Woken as well when a connection's time for its request line is up.
        if (::poll(fds.data(), fds.size(), reader.pollTimeoutMs()) < 0) {
            if (errno == EINTR) continue;
            return ServiceEnd::Failed;
        }
        if (fds[kSignals].revents != 0) {
            drainSignals(stopSignalFd);
            signalled = true;
        }
        if (fds[kHostClock].revents != 0 && drainTimer(hostClock_.get())) {
            (void)watchHostClock(hostClock_.get());
            fireTimeChange();
        }
        if (fds[kDeadline].revents != 0) (void)drainTimer(deadline_.get());
        // The open connections first, so that one whose line has come in is never shed to make
        // room for a newer one.
        reader.readReady(std::span(fds).subspan(kFixedSlots, childSlots - kFixedSlots), requests);
        if (fds[kListener].revents != 0) acceptWaiting(*listener_, reader, requests);
        reader.closeExpired();
        for (auto& request : requests) handle(std::move(request), stops);
        requests.clear();
        if (fds.size() > childSlots) children_.reapEnded();
        plan();
    }
    // Requests already on their way are still read, each within its time, and carried out: a
    // stop sent together with this one is answered like it. New connections are taken for as long
    // as one request line may take, so that this ends however many clients hang.
    const auto acceptUntil = RequestReader::Clock::now() + RequestReader::kLineTime;
    acceptWaiting(*listener_, reader, requests);
    for (;;) {
        for (auto& request : requests) handle(std::move(request), stops);
        requests.clear();
        if (reader.empty()) break;
        std::vector<pollfd> fds = {{listener_->fd(), POLLIN, 0}};
        if (RequestReader::Clock::now() >= acceptUntil) fds[0].fd = -1;  // poll() skips it
        reader.appendPollFds(fds);
        if (::poll(fds.data(), fds.size(), reader.pollTimeoutMs()) < 0 && errno != EINTR) break;
        reader.readReady(std::span(fds).subspan(1), requests);
        if (fds[0].revents != 0) acceptWaiting(*listener_, reader, requests);
        reader.closeExpired();
    }
    // Gone for requesters first, then done with device.db (closing it removes its side files),
    // then free for the next service; only then is the stop answered, so that whoever asked may
    // start another service or remove the device at once.
    listener_.reset();
    db_ = nullptr;
    device_.closeDb();
    lock_.reset();
    for (auto& stop : stops) stop.answer(ce::kServiceDone);
    return ServiceEnd::Stopped;
}

}  // namespace

ServiceEnd runDeviceService(ce::Device& device,
                            const std::function<void(const ServiceStart&)>& started) {
    const ce::DeviceRoot& root = device.root();
    const auto fail = [&](std::string message) {
        started({ServiceStart::Outcome::Failed, 0, std::move(message)});
        return ServiceEnd::Failed;
    };
    const StopSignals signals;
    if (signals.fd() < 0) return fail("cannot set up the stop signals");

    std::optional<pid_t> holder;
    auto lock = ServiceLock::acquire(root, holder);
    if (!lock) {
        if (!holder) return fail("cannot take the service lock in " + root.ipcDir().string());
        started({ServiceStart::Outcome::AlreadyRunning, *holder, {}});
        return ServiceEnd::AlreadyRunning;
    }
    auto db = device.db();
    if (!db || !ce::ensureNotificationSchema(**db) || !ce::ensureDeviceLogSchema(**db)) {
        return fail("cannot open " + root.dbPath().string());
    }
    auto listener = ServiceListener::open(root);
    if (!listener) {
        return fail("cannot listen on " + ce::serviceSocketPath(root).string());
    }
    ce::UniqueFd deadline = makeTimer(CLOCK_MONOTONIC);
    ce::UniqueFd hostClock = makeTimer(CLOCK_REALTIME);
    if (!deadline || !hostClock || !watchHostClock(hostClock.get())) {
        return fail("cannot set up the service's timers");
    }

    Service service(device, **db, std::move(*lock), std::move(*listener), std::move(deadline),
                    std::move(hostClock));
    service.boot(false);
    started({ServiceStart::Outcome::Ready, ::getpid(), {}});
    return service.serve(signals.fd());
}

}  // namespace orlavo::device
