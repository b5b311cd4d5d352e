// Latency of the named objects between two processes, over 2,000 rounds each after a warm-up:
// - event wake: one process sets an event, the other is blocked in its wait and returns;
// - event round trip: set, the other side wakes and sets a second event back;
// - mutex hand-off: one process releases a mutex that the other is blocked on, until it owns it;
// - open-event probe, as the runner asks whether an editor runs: with and without a holder.
// The goal is a median below 100 us for the wake and the hand-off. The program re-runs itself as
// the second process (posix_spawn, never a bare fork).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_figure.h"
#include "platform/ipc/named_event.h"
#include "platform/ipc/named_mutex.h"

// Declared so that posix_spawn hands the partner the same environment this process has.
extern char** environ;

namespace {

// The warm-up rounds run the full exchange but are left out of the samples. Both sides loop
// kWarmUp + kRounds times, so if the counts differ, one side waits out its 10'000 limit and fails.
constexpr int kWarmUp = 100;
constexpr int kRounds = 2000;
// Long enough for the other side to be asleep in its wait before each round starts.
constexpr auto kSettle = std::chrono::microseconds(200);

// CLOCK_MONOTONIC counts from one system-wide origin, so a time taken in the partner can be
// subtracted from one taken here. For example, tv_sec 5 and tv_nsec 250 give 5,000,000,250 ns.
std::int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// When the other process woke up, written by it before it answers.
struct Slot {
    // Read by the measuring process only after the partner's answering event has arrived, so it
    // holds the time for the current round.
    std::atomic<std::int64_t> wokenAt;
};

// Both processes call this with the same root and so map the same file. O_CREAT lets whichever
// side runs first create the file, and ftruncate sizes it to one Slot. The mapping outlives the
// closed descriptor. Any failure gives nullptr.
Slot* mapSlot(const std::filesystem::path& root) {
    const auto path = root / "bench-slot";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::ftruncate(fd, sizeof(Slot)) != 0) return nullptr;
    void* mapping = ::mmap(nullptr, sizeof(Slot), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return mapping == MAP_FAILED ? nullptr : static_cast<Slot*>(mapping);
}

void fail(const char* what) {
    std::fprintf(stderr, "ipc_bench: %s\n", what);
    std::exit(1);
}

// --- the second process -------------------------------------------------------------------------

int eventPartner(const ce::DeviceRoot& root, Slot* slot) {
    // Uses the same names as benchEvents, so that the two processes reach one pair of events.
    auto ping = ce::NamedEvent::create(root, u"bench-ping");
    auto pong = ce::NamedEvent::create(root, u"bench-pong");
    if (!ping || !pong) return 1;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        // Any result other than Signaled ends the partner with status 1, which reap in the
        // measuring process reports as a failure.
        if (ping->wait(10'000) != ce::EventWait::Signaled) return 1;
        // Stamped before answering, so the wake figure excludes the time the answer takes.
        slot->wokenAt.store(nowNs());
        if (!pong->set()) return 1;
    }
    return 0;
}

int mutexPartner(const ce::DeviceRoot& root, Slot* slot) {
    auto mutex = ce::NamedMutex::create(root, u"bench-mutex");
    auto go = ce::NamedEvent::create(root, u"bench-go");
    auto done = ce::NamedEvent::create(root, u"bench-done");
    if (!mutex || !go || !done) return 1;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        // "go" is set only while the measuring process holds the mutex, so the wait on the next
        // line blocks until the hand-off.
        if (go->wait(10'000) != ce::EventWait::Signaled) return 1;
        if (!ce::isAcquired(mutex->wait(10'000))) return 1;
        slot->wokenAt.store(nowNs());
        // The mutex must be released before "done" is set, because the measuring process takes the
        // mutex again at the start of its next round.
        if (!mutex->release() || !done->set()) return 1;
    }
    return 0;
}

int holdPartner(const ce::DeviceRoot& root) {
    // Holds an event under the name that benchProbe opens, until "bench-quit" is set or the 60'000
    // limit runs out.
    auto held = ce::NamedEvent::create(root, u"ORV_STORAGE_CHANGED");
    auto quit = ce::NamedEvent::create(root, u"bench-quit");
    if (!held || !quit) return 1;
    return quit->wait(60'000) == ce::EventWait::Signaled ? 0 : 1;
}

// --- the measuring process ----------------------------------------------------------------------

pid_t spawnPartner(const std::string& role, const std::filesystem::path& root) {
    // Reads the path of the running binary through /proc, so the partner runs exactly this
    // program.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string rootText = root.string();
    // Self, role and root: this is the argc == 3 form that main treats as partner mode.
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(role.c_str()),
                    const_cast<char*>(rootText.c_str()), nullptr};
    pid_t pid = -1;
    // posix_spawn reports failure through its return value, not through errno or a pid of -1.
    if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) {
        fail("cannot start the partner process");
    }
    return pid;
}

bool reap(pid_t pid) {
    int status = 0;
    // True only for a normal exit with status 0. A child killed by a signal, or one that exited
    // with 1 or 2, counts as failed.
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void report(const char* what, std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    // The index is floor(q * n), capped at n - 1. With n = 2000, the median is element 1000 and
    // p99 is element 1980.
    const auto at = [&](double q) {
        return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
    };
    std::printf("%-34s median %8.1f us   p99 %8.1f us   max %8.1f us   (n=%zu)\n", what, at(0.5),
                at(0.99), micros.back(), micros.size());
}

void benchEvents(const ce::DeviceRoot& root, Slot* slot) {
    auto ping = ce::NamedEvent::create(root, u"bench-ping");
    auto pong = ce::NamedEvent::create(root, u"bench-pong");
    if (!ping || !pong) fail("cannot create the events");
    const pid_t partner = spawnPartner("--event-partner", root.root());
    std::vector<double> wake;
    std::vector<double> roundTrip;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        // Gives the partner time to get back into its wait, so that each round measures the wake
        // of a blocked waiter.
        std::this_thread::sleep_for(kSettle);
        const std::int64_t start = nowNs();
        if (!ping->set()) fail("set failed");
        // Waiting for pong also orders the rounds: the next ping is set only after the partner has
        // stamped and answered.
        if (pong->wait(10'000) != ce::EventWait::Signaled) fail("the partner did not answer");
        const std::int64_t end = nowNs();
        if (i < kWarmUp) continue;
        // The partner's stamp minus the set time, converted from ns to us. The round trip on the
        // next line uses this side's own end time instead.
        wake.push_back(static_cast<double>(slot->wokenAt.load() - start) / 1000.0);
        roundTrip.push_back(static_cast<double>(end - start) / 1000.0);
    }
    if (!reap(partner)) fail("the event partner failed");
    report("event wake (set -> waiter runs)", wake);
    report("event round trip (set -> set back)", roundTrip);
    // Pass means a median wake of at most 100 us.
    const double median = orlavo::bench::quantile(wake, 0.5);
    orlavo::bench::printFigure({"6 event wake across processes, median", median, "us", "<= 100 us",
                                std::nullopt, std::nullopt, median <= 100});
}

void benchMutex(const ce::DeviceRoot& root, Slot* slot) {
    auto mutex = ce::NamedMutex::create(root, u"bench-mutex");
    auto go = ce::NamedEvent::create(root, u"bench-go");
    auto done = ce::NamedEvent::create(root, u"bench-done");
    if (!mutex || !go || !done) fail("cannot create the objects");
    const pid_t partner = spawnPartner("--mutex-partner", root.root());
    std::vector<double> handOff;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        // The measuring process takes the mutex first in each round, so the partner's wait on it
        // can only end through the release timed below.
        if (!ce::isAcquired(mutex->wait(10'000))) fail("cannot take the mutex");
        if (!go->set()) fail("set failed");
        std::this_thread::sleep_for(kSettle);  // the partner is now blocked on the mutex
        const std::int64_t start = nowNs();
        if (!mutex->release()) fail("release failed");
        // Waiting for "done" makes sure the partner has released the mutex before this side takes
        // it again.
        if (done->wait(10'000) != ce::EventWait::Signaled) fail("the partner did not answer");
        // The hand-off is measured as the partner's stamp taken once it owns the mutex, minus the
        // moment just before release.
        if (i >= kWarmUp)
            handOff.push_back(static_cast<double>(slot->wokenAt.load() - start) / 1000.0);
    }
    if (!reap(partner)) fail("the mutex partner failed");
    report("mutex hand-off (release -> owner)", handOff);
    const double median = orlavo::bench::quantile(handOff, 0.5);
    orlavo::bench::printFigure({"6 mutex hand-off across processes, median", median, "us",
                                "<= 100 us", std::nullopt, std::nullopt, median <= 100});
}

// Only the open call is timed. Each result is also checked against the expected state, so a stale
// holder or a missing holder fails the run.
void benchProbe(const ce::DeviceRoot& root) {
    const auto probe = [&](const char* what, bool expectFound) {
        std::vector<double> micros;
        for (int i = 0; i < kRounds; ++i) {
            const std::int64_t start = nowNs();
            // The opened event is discarded at once. Only whether the name exists matters here.
            const bool found = ce::NamedEvent::open(root, u"ORV_STORAGE_CHANGED").has_value();
            micros.push_back(static_cast<double>(nowNs() - start) / 1000.0);
            if (found != expectFound) fail("the probe saw the wrong state");
        }
        report(what, micros);
    };
    probe("open-event probe, nobody holds it", false);
    const pid_t holder = spawnPartner("--hold-partner", root.root());
    // Wait until the holder has created its event.
    for (int i = 0; i < 5000 && !ce::NamedEvent::open(root, u"ORV_STORAGE_CHANGED"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    probe("open-event probe, another holds it", true);
    // Setting "bench-quit" lets the holder exit with 0, which reap then checks.
    auto quit = ce::NamedEvent::create(root, u"bench-quit");
    if (!quit || !quit->set() || !reap(holder)) fail("the holder failed");
}

}  // namespace

// With three arguments the program runs as a partner, with argv[1] as the role and argv[2] as the
// shared root.
int main(int argc, char** argv) {
    if (argc == 3) {
        const ce::DeviceRoot root{std::filesystem::path(argv[2])};
        const std::string role = argv[1];
        // The holder needs no shared slot, so it skips mapSlot.
        if (role == "--hold-partner") return holdPartner(root);
        Slot* slot = mapSlot(root.root());
        if (slot == nullptr) return 1;
        if (role == "--event-partner") return eventPartner(root, slot);
        if (role == "--mutex-partner") return mutexPartner(root, slot);
        // An unknown role exits with 2.
        return 2;
    }

    std::string pattern =
        (std::filesystem::temp_directory_path() / "orlavo-ipc-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer, so afterwards pattern names the
    // folder it created.
    if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp failed");
    const ce::DeviceRoot root{std::filesystem::path(pattern)};
    // Created before any named object is made under this root.
    std::filesystem::create_directory(root.ipcDir());
    // Mapping here first creates the slot file before any partner is spawned.
    Slot* slot = mapSlot(root.root());
    if (slot == nullptr) fail("cannot map the slot");

    std::printf("Named objects between two processes, %d rounds each:\n", kRounds);
    benchEvents(root, slot);
    benchMutex(root, slot);
    benchProbe(root);

    std::error_code ignored;
    // Errors are ignored, so a failed cleanup does not change the exit status.
    std::filesystem::remove_all(root.root(), ignored);
    return 0;
}
