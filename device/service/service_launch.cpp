#include "device/service/service_launch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <vector>

#include "device/service/service_lock.h"
#include "platform/files/spawn_setup.h"
#include "platform/base/unique_fd.h"

extern char** environ;

namespace orlavo::device {

namespace {

// A boot starts a few programs; even a loaded machine reports within this.
constexpr auto kStartTimeout = std::chrono::seconds(30);
// The descriptor the service reports on, named on its command line.
constexpr int kReportFd = 3;
constexpr std::size_t kMaxReportLine = 4096;

std::optional<pid_t> parsePid(std::string_view text) {
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error != std::errc() || end != text.data() + text.size() || pid < 0) return std::nullopt;
    return pid;
}

// Everything the service writes before it closes the pipe (or the time runs out).
std::string readReport(int fd) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + kStartTimeout;
    std::string text;
    while (text.size() <= kMaxReportLine) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.find('\n') != std::string::npos) break;
    }
    return text.substr(0, text.find('\n'));
}

ServiceStart failed(std::string message) {
    return {ServiceStart::Outcome::Failed, 0, std::move(message)};
}

}  // namespace

std::string formatServiceStart(const ServiceStart& start) {
    switch (start.outcome) {
        case ServiceStart::Outcome::Ready:
            return "ready " + std::to_string(start.pid);
        case ServiceStart::Outcome::AlreadyRunning:
            return "running " + std::to_string(start.pid);
        case ServiceStart::Outcome::Failed:
            break;
    }
    // One line, whatever the message holds.
    std::string message = start.message;
    std::replace(message.begin(), message.end(), '\n', ' ');
    return "failed " + message;
}

std::optional<ServiceStart> parseServiceStart(std::string_view line) {
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const auto word = line.substr(0, blank);
    const auto rest = line.substr(blank + 1);
    if (word == "failed") return failed(std::string(rest));
    const auto pid = parsePid(rest);
    if (!pid) return std::nullopt;
    if (word == "ready") return ServiceStart{ServiceStart::Outcome::Ready, *pid, {}};
    if (word == "running") return ServiceStart{ServiceStart::Outcome::AlreadyRunning, *pid, {}};
    return std::nullopt;
}

ServiceStart launchDeviceService(const ce::DeviceRoot& root,
                                 const std::filesystem::path& cedevice) {
    if (const auto pid = ServiceLock::runningService(root)) {
        return {ServiceStart::Outcome::AlreadyRunning, *pid, {}};
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return failed("cannot make a pipe");
    ce::UniqueFd readEnd(ends[0]);
    ce::UniqueFd pipeEnd(ends[1]);
    // Above the report descriptor, so that the dup2 onto it always makes a fresh, inherited one.
    const ce::UniqueFd writeEnd(::fcntl(pipeEnd.get(), F_DUPFD_CLOEXEC, kReportFd + 1));
    pipeEnd.reset();
    if (!writeEnd) return failed("cannot make a pipe");

    std::string program = cedevice.string();
    std::string command = "run";
    std::string dir = root.root().string();
    std::string option = "--report-fd";
    std::string fd = std::to_string(kReportFd);
    std::vector<char*> argv = {program.data(), command.data(), dir.data(),
                               option.data(),  fd.data(),      nullptr};
    // Its own session, no terminal, and none of our descriptors but the report pipe: a test
    // runner that collects our output must not wait for the service to end.
    const ce::SpawnSetup setup(
        {.newSession = true, .nullStdio = true, .passFd = writeEnd.get(), .childFd = kReportFd});
    if (!setup.ok()) return failed("cannot prepare the start of the device service");
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), environ) !=
        0) {
        return failed("cannot start " + program);
    }
    const auto line = readReport(readEnd.get());
    auto report = parseServiceStart(line);
    if (!report) {
        // Silent or stuck: it must not linger half-started.
        ::kill(pid, SIGKILL);
        report = failed(line.empty() ? "the device service did not report its start"
                                     : "unexpected report from the device service: " + line);
    }
    // A service that runs is on its own now; one that did not start ends at once: reap it.
    if (report->outcome != ServiceStart::Outcome::Ready) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    return *report;
}

}  // namespace orlavo::device
