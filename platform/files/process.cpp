#include "platform/files/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/text.h"
#include "platform/files/child_reaper.h"
#include "platform/files/device_path.h"
#include "platform/files/file_open.h"
#include "platform/files/spawn_setup.h"
#include "platform/store/device_log.h"

extern char** environ;

namespace ce {

namespace fs = std::filesystem;

namespace {

// Children whose background waiter could not be started; reaped at the next start.
struct Unreaped {
    std::mutex mutex;
    std::vector<pid_t> pids;
};

Unreaped& unreaped() {
    static Unreaped* const instance = new Unreaped;  // never destroyed, like the waiter threads
    return *instance;
}

void reapFinished() {
    Unreaped& u = unreaped();
    std::lock_guard lock(u.mutex);
    std::erase_if(u.pids, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

int decodeStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

Result<ProgramFile> ProgramFile::open(const DeviceRoot& root, std::u16string_view program) {
    auto devicePath = programPath(program);
    if (!devicePath) return Error::of(Errc::Invalid, toUtf8(program), "is no program path");
    auto host = toHostPath(root, *devicePath);
    if (!host) return Error::of(Errc::Refused, toUtf8(*devicePath), "leads outside the device");
    // Opened for nothing but its start: execute permission alone is enough, and the start checks
    // it.
    UniqueFd fd = openDeviceFile(root, *devicePath, O_PATH);
    if (!fd) return deviceFileError(*devicePath, errno);
    ProgramFile file;
    file.fd_ = std::move(fd);
    file.devicePath_ = std::move(*devicePath);
    file.hostPath_ = host->native();
    return file;
}

// Every program the platform starts goes through here: the one place where a start happens.
Result<Process> spawnProcess(const DeviceRoot& root, const ProgramFile& program,
                             std::u16string_view commandLine) {
    reapFinished();
    // An argument cannot carry a NUL; cutting the line short would change what the child does.
    if (commandLine.find(u'\0') != std::u16string_view::npos) {
        return Error::of(Errc::Refused, toUtf8(program.devicePath()),
                         "a command line cannot hold a NUL");
    }

    std::string argv0 = program.hostPath_;
    std::string line = toUtf8(commandLine);
    std::vector<char*> argv{argv0.data()};
    if (!line.empty()) argv.push_back(line.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (!std::string_view(*entry).starts_with("CE_DEVICE=")) env.emplace_back(*entry);
    }
    env.push_back("CE_DEVICE=" + root.root().native());
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // The child starts the very file we opened through our descriptor's entry in /proc: the
    // kernel takes the open file from there without looking the program's path up again. Our own
    // descriptor stays close-on-exec and the child's are closed, so the child holds no trace of
    // it; it is needed only until posix_spawn returns, which is after the child's exec.
    const std::string self =
        "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(program.fd_.get());
    SpawnSetup settings;
    if (!settings.ok()) {
        return Error::of(Errc::Io, toUtf8(program.devicePath()), "cannot set up the start");
    }
    pid_t pid = -1;
    if (const int err = posix_spawn(&pid, self.c_str(), settings.actions(), settings.attr(),
                                    argv.data(), envp.data());
        err != 0) {
        if (err == EACCES || err == ENOEXEC) {
            return Error::of(Errc::Refused, toUtf8(program.devicePath()), "is not executable");
        }
        return Error::io(toUtf8(program.devicePath()), err, "cannot start");
    }
    // The child stays unreaped until we wait, so its pid cannot be reused under the pidfd.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    return Process(pid, pidfd);
}

namespace {

nlohmann::json startFields(const ProgramFile& program, std::u16string_view commandLine) {
    return {{"path", toUtf8(program.devicePath())}, {"arguments", toUtf8(commandLine)}};
}

// Every start shows in the device log; a log that cannot be written does not stop the program.
Result<Process> launchProcess(Device& device, const ProgramFile& program,
                              std::u16string_view commandLine) {
    auto process = spawnProcess(device.root(), program, commandLine);
    if (!process) return process;
    if (auto db = device.db()) {
        (void)appendLog(**db, device.clock().localNow(), "program",
                        startFields(program, commandLine));
    }
    return process;
}

}  // namespace

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), pidfd_(other.pidfd_), exitCode_(other.exitCode_) {
    other.pid_ = -1;
    other.pidfd_ = -1;
    other.exitCode_.reset();
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        reset();
        pid_ = other.pid_;
        pidfd_ = other.pidfd_;
        exitCode_ = other.exitCode_;
        other.pid_ = -1;
        other.pidfd_ = -1;
        other.exitCode_.reset();
    }
    return *this;
}

Process::~Process() {
    reset();
}

void Process::reset() {
    if (pid_ > 0 && !exitCode_) {
        detach();
        return;
    }
    if (pidfd_ >= 0) close(pidfd_);
    pid_ = -1;
    pidfd_ = -1;
    exitCode_.reset();
}

void Process::detach() {
    if (pid_ <= 0) return;
    if (!exitCode_ && reapInBackground(pid_, pidfd_)) {
        // The reaper owns the pidfd now.
        pid_ = -1;
        pidfd_ = -1;
        return;
    }
    if (pidfd_ >= 0) close(pidfd_);
    if (!exitCode_) {
        // Without a pidfd or the reaper: a waiter of its own.
        const pid_t pid = pid_;
        try {
            std::thread([pid] {
                while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        } catch (const std::system_error&) {
            Unreaped& u = unreaped();
            std::lock_guard lock(u.mutex);
            u.pids.push_back(pid);
        }
    }
    pid_ = -1;
    pidfd_ = -1;
    exitCode_.reset();
}

Process::WaitResult Process::wait(std::uint32_t timeoutMs) {
    if (exitCode_) return WaitResult::Exited;
    if (pid_ <= 0) return WaitResult::Failed;

    using Clock = std::chrono::steady_clock;
    const bool forever = timeoutMs == kInfinite;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto remainingMs = [&]() -> int {
        if (forever) return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
    };

    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exitCode_ = decodeStatus(status);
            return WaitResult::Exited;
        }
        if (done < 0 && errno != EINTR) return WaitResult::Failed;
        const int left = remainingMs();
        if (left == 0) return WaitResult::TimedOut;
        if (pidfd_ >= 0) {
            pollfd entry{pidfd_, POLLIN, 0};
            if (poll(&entry, 1, left) < 0 && errno != EINTR) return WaitResult::Failed;
        } else {
            // Without pidfds (an old kernel), look again every few milliseconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(forever ? 5 : std::min(left, 5)));
        }
    }
}

Result<Process> startProcess(Device& device, const ProgramFile& program,
                             std::u16string_view commandLine) {
    return launchProcess(device, program, commandLine);
}

Result<Process> startProcess(Device& device, std::u16string_view program,
                             std::u16string_view commandLine) {
    auto file = ProgramFile::open(device.root(), program);
    if (!file) return file.error();
    return launchProcess(device, *file, commandLine);
}

Status shellOpen(Device& device, std::u16string_view file, std::u16string_view parameters) {
    auto process = startProcess(device, file, parameters);
    if (!process) return process.error();
    process->detach();
    return {};
}

std::u16string commandLine(int argc, const char* const* argv) {
    std::u16string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += u' ';
        line += toUtf16(argv[i]);
    }
    return line;
}

}  // namespace ce
