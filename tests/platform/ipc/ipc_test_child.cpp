// A participant for the cross-process tests: reads one command per line from stdin, acts on the
// device root named by argv[1], and answers one line on stdout. Blocking commands first answer
// "entering" so that the test knows the wait is about to start.
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ipc/named_event.h"
#include "platform/ipc/named_mutex.h"
#include "platform/base/text.h"

namespace {

std::int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::uint32_t parseTimeout(const std::string& text) {
    return text == "inf" ? ce::kInfinite : static_cast<std::uint32_t>(std::stoul(text));
}

void reply(const std::string& line) {
    std::cout << line << std::endl;  // flushes: the test reads line by line
}

const char* mutexResult(ce::MutexWait result) {
    switch (result) {
        case ce::MutexWait::Acquired:
            return "acquired";
        case ce::MutexWait::Abandoned:
            return "abandoned";
        case ce::MutexWait::TimedOut:
            return "timeout";
        case ce::MutexWait::Failed:
            return "failed";
    }
    return "failed";
}

const char* eventResult(ce::EventWait result) {
    switch (result) {
        case ce::EventWait::Signaled:
            return "signaled";
        case ce::EventWait::TimedOut:
            return "timeout";
        case ce::EventWait::Failed:
            return "failed";
    }
    return "failed";
}

// "<result> <monotonic ns when the wait returned> <microseconds the wait took>"
std::string timed(const char* result, std::int64_t start, std::int64_t end) {
    return std::string(result) + " " + std::to_string(end) + " " +
           std::to_string((end - start) / 1000);
}

// Increments a 64-bit counter in a file `times` times, each under the mutex.
bool count(ce::NamedMutex& mutex, const std::string& file, long times) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    for (long i = 0; i < times && ok; ++i) {
        if (!ce::isAcquired(mutex.wait(ce::kInfinite))) {
            ok = false;
            break;
        }
        std::int64_t value = 0;
        const ssize_t got = ::pread(fd, &value, sizeof value, 0);
        if (got != 0 && got != static_cast<ssize_t>(sizeof value)) ok = false;
        ++value;
        if (::pwrite(fd, &value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) ok = false;
        if (!mutex.release()) ok = false;
    }
    ::close(fd);
    return ok;
}

// Creates or opens a handle and keeps it under its name: "created", "existed", "ok" or "failed".
template <typename Handle>
std::string attach(std::map<std::string, Handle>& handles, const ce::DeviceRoot& root,
                   const std::string& name, bool create) {
    auto handle =
        create ? Handle::create(root, ce::toUtf16(name)) : Handle::open(root, ce::toUtf16(name));
    if (!handle) return "failed";
    const bool existed = handle->alreadyExisted();
    handles.insert_or_assign(name, std::move(*handle));
    return !create ? "ok" : existed ? "existed" : "created";
}

long cpuMicros() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000L + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ipc_test_child DEVICE_ROOT\n";
        return 2;
    }
    const ce::DeviceRoot root(argv[1]);
    std::map<std::string, ce::NamedMutex> mutexes;
    std::map<std::string, ce::NamedEvent> events;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command, name;
        in >> command >> name;

        if (command == "mcreate" || command == "mopen") {
            reply(attach(mutexes, root, name, command == "mcreate"));
        } else if (command == "mwait") {
            std::string timeout;
            in >> timeout;
            reply("entering");
            const auto start = nowNs();
            const auto result = mutexes.at(name).wait(parseTimeout(timeout));
            reply(timed(mutexResult(result), start, nowNs()));
        } else if (command == "mrelease") {
            reply(mutexes.at(name).release() ? "ok" : "failed");
        } else if (command == "mclose") {
            mutexes.erase(name);
            reply("ok");
        } else if (command == "count") {
            std::string file;
            long times = 0;
            in >> file >> times;
            reply(count(mutexes.at(name), file, times) ? "done" : "failed");
        } else if (command == "ecreate" || command == "eopen") {
            reply(attach(events, root, name, command == "ecreate"));
        } else if (command == "eset") {
            reply(events.at(name).set() ? "ok" : "failed");
        } else if (command == "ewait") {
            std::string timeout;
            in >> timeout;
            reply("entering");
            const auto start = nowNs();
            const auto result = events.at(name).wait(parseTimeout(timeout));
            reply(timed(eventResult(result), start, nowNs()));
        } else if (command == "ewaitany") {
            // "ewaitany TIMEOUT NAME..." (the first token after the command is the time-out)
            std::vector<ce::NamedEvent*> list;
            std::string each;
            while (in >> each) list.push_back(&events.at(each));
            reply("entering");
            const auto start = nowNs();
            const auto result = ce::waitAny(list, parseTimeout(name));
            const auto end = nowNs();
            reply(timed(eventResult(result.status), start, end) + " " +
                  std::to_string(result.index));
        } else if (command == "eclose") {
            events.erase(name);
            reply("ok");
        } else if (command == "muse") {
            // A handle of its own for one take and release, closed again.
            auto mutex = ce::NamedMutex::create(root, ce::toUtf16(name));
            const auto result = mutex ? mutex->wait(0) : ce::MutexWait::Failed;
            if (ce::isAcquired(result)) (void)mutex->release();
            reply(mutexResult(result));
        } else if (command == "euse") {
            // A handle of its own for one set and wait, closed again.
            auto event = ce::NamedEvent::create(root, ce::toUtf16(name));
            const bool set = event && event->set();
            reply(set ? eventResult(event->wait(0)) : "failed");
        } else if (command == "churn") {
            // Creates, takes, signals and closes the objects of that name until killed.
            reply("churning");
            for (;;) {
                if (auto mutex = ce::NamedMutex::create(root, ce::toUtf16(name))) {
                    if (ce::isAcquired(mutex->wait(ce::kInfinite))) (void)mutex->release();
                }
                if (auto event = ce::NamedEvent::create(root, ce::toUtf16(name))) {
                    (void)event->set();
                    (void)event->wait(0);
                }
            }
        } else if (command == "cpu") {
            reply(std::to_string(cpuMicros()));
        } else if (command == "ping") {
            reply("pong");
        } else if (command == "exit") {
            return 0;
        } else {
            reply("unknown " + command);
        }
    }
    return 0;
}
