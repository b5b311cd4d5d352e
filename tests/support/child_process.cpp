/*
 * Starts test helper programs with posix_spawn and holds on to them until they are reaped.
 * ChildProcess wires the child's stdin and stdout to pipes for line-by-line talk and keeps the
 * wait status in status_ once it has reaped the child, so signal, kill and waitStatus never act on
 * a reaped pid. RunningProgram sends stdout and stderr to scratch files and reads them back in
 * wait, which reaps the child and removes the files. Both start the child with the test's
 * environment as changed by the caller's entries, and both report a failed spawn as a test failure
 * with pid -1.
 */
#include "child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>

#include "eventually.h"

extern char** environ;

namespace orlavo::test {
namespace {

// The test's environment changed by the entries: "NAME=value" replaces the test's own entry of
// that name or is added, "NAME" alone removes it.
std::vector<std::string> environmentWith(const std::vector<std::string>& entries) {
    // The name is everything before the first '='; an entry without '=' is all name, so "PATH" and
    // "PATH=/bin" share the name PATH.
    const auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    const auto changed = [&](std::string_view own) {
        return std::any_of(entries.begin(), entries.end(),
                           [&](const std::string& entry) { return nameOf(entry) == nameOf(own); });
    };
    std::vector<std::string> all;
    for (char** own = environ; *own != nullptr; ++own) {
        // An entry of the test's own is dropped whenever a caller entry has the same name, whether
        // that caller entry sets the name or removes it.
        if (!changed(*own)) all.emplace_back(*own);
    }
    for (const std::string& entry : entries) {
        // Only entries with '=' are added back, since a bare name is a removal: {"HOME"} drops
        // HOME and adds nothing.
        if (entry.find('=') != std::string::npos) all.push_back(entry);
    }
    return all;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    // The pointers refer into strings, which must outlive the spawn and not change size before it;
    // spawn keeps both vectors as locals for that reason.
    for (auto& text : strings) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// posix_spawn with the file actions `prepare` adds; -1 (and a failed test) when it fails.
template <typename Prepare>
pid_t spawn(std::vector<std::string> args, std::vector<std::string> environment, Prepare prepare) {
    if (args.empty()) {
        ADD_FAILURE() << "no program to start";
        return -1;
    }
    auto argv = pointers(args);
    auto envp = pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    prepare(actions);
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc) below.
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << args[0] << ": " << std::strerror(rc);
        return -1;
    }
    return pid;
}

// The wait status of a child that has ended, reaping it; nullopt while it runs.
std::optional<int> reapIfEnded(pid_t pid) {
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    // A return of 0 means the child still runs, and -1 from anything other than EINTR also gives
    // nullopt.
    if (done == pid) return status;
    return std::nullopt;
}

int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A child ended by a signal maps to -1.
int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& args,
                           const std::vector<std::string>& environment) {
    // A child that died must fail the test, not kill it with SIGPIPE on the next line written.
    ::signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        return;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    // The dup2 copies survive exec while the O_CLOEXEC originals close in the child, so the child
    // keeps one end of each pipe, on fds 0 and 1.
    pid_ = spawn(args, environmentWith(environment), [&](posix_spawn_file_actions_t& actions) {
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    });
    ::close(in[0]);
    ::close(out[1]);
    // The child's ends are closed just above, so read sees end of file once the child's stdout
    // closes.
    toChild_ = in[1];
    fromChild_ = out[0];
}

ChildProcess::~ChildProcess() {
    // kill does nothing for a child that waitStatus already reaped; the pipes are closed in either
    // case.
    kill();
    closeInput();
    if (fromChild_ >= 0) ::close(fromChild_);
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const auto end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The remaining time is recomputed each round, so EINTR retries and partial reads stay
        // within the one timeout.
        if (left.count() <= 0 || fromChild_ < 0) return std::nullopt;
        pollfd entry{fromChild_, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char chunk[512];
        const ssize_t got = ::read(fromChild_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // got == 0 means the child closed its stdout; a trailing partial line stays in buffered_.
        if (got <= 0) return std::nullopt;
        buffered_.append(chunk, static_cast<std::size_t>(got));
    }
}

bool ChildProcess::waitForLine(const std::string& line, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const auto got = readLine(left);
        if (!got) return false;
        if (*got == line) return true;
    }
}

bool ChildProcess::writeLine(const std::string& line) {
    // After closeInput the descriptor is -1, and the call returns false without writing.
    if (toChild_ < 0) return false;
    const std::string bytes = line + "\n";
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(toChild_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // With SIGPIPE ignored, a write to a child that has died fails with EPIPE and ends here as
        // false.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void ChildProcess::closeInput() {
    // exchange sets toChild_ to -1 before close, so a later call or the destructor won't close the
    // fd again; closing it gives the child end of input.
    if (toChild_ >= 0) ::close(std::exchange(toChild_, -1));
}

void ChildProcess::signal(int signo) {
    if (pid_ > 0 && !status_) ::kill(pid_, signo);
}

std::optional<int> ChildProcess::waitStatus(std::chrono::milliseconds timeout) {
    if (pid_ <= 0 || status_) return status_;
    (void)eventually([&] { return (status_ = reapIfEnded(pid_)).has_value(); }, timeout);
    return status_;
}

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout) {
    const auto status = waitStatus(timeout);
    if (!status) return std::nullopt;
    return exitCodeOf(*status);
}

void ChildProcess::kill() {
    if (pid_ <= 0 || status_) return;
    ::kill(pid_, SIGKILL);
    ::kill(pid_, SIGCONT);
    // Recording the status stops signal, waitStatus and a second kill from touching a pid the
    // system may hand out again.
    status_ = reap(pid_);
}

RunningProgram::RunningProgram(const std::vector<std::string>& args,
                               const std::filesystem::path& scratch,
                               const std::vector<std::string>& environment) {
    // The pid plus a counter keeps names apart for programs started in this process and in other
    // processes sharing scratch, e.g. run-4242-0.out then run-4242-1.out.
    static std::atomic<int> counter{0};
    const auto stem =
        scratch / ("run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    outPath_ = stem.string() + ".out";
    errPath_ = stem.string() + ".err";
    // outPath_ and errPath_ are members, so the c_str pointers given to the file actions stay
    // valid through the spawn.
    pid_ = spawn(args, environmentWith(environment), [&](posix_spawn_file_actions_t& actions) {
        // stdin comes from /dev/null, so a program that reads input sees end of file at once.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    });
}

// The moved-from object gets pid -1, so its destructor won't wait on the child now owned here.
RunningProgram::RunningProgram(RunningProgram&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      status_(std::exchange(other.status_, std::nullopt)),
      outPath_(std::move(other.outPath_)),
      errPath_(std::move(other.errPath_)) {}

RunningProgram::~RunningProgram() {
    // A program not yet waited on is reaped here, blocking until it ends, and its output files are
    // removed.
    if (pid_ > 0) (void)wait();
}

bool RunningProgram::running() {
    if (pid_ <= 0 || status_) return false;
    status_ = reapIfEnded(pid_);
    return !status_;
}

void RunningProgram::kill() {
    // running() reaps the child first when it has ended, so a pid already reaped is never
    // signalled.
    if (running()) ::kill(pid_, SIGKILL);
}

ProgramResult RunningProgram::wait() {
    ProgramResult result;
    if (pid_ <= 0) return result;
    // status_ may already hold the status found by running(). Setting pid_ to -1 afterwards makes
    // any later call return a default result.
    if (!status_) status_ = reap(pid_);
    pid_ = -1;
    result.exitCode = exitCodeOf(*status_);
    result.out = readWhole(outPath_);
    result.err = readWhole(errPath_);
    std::error_code ignored;
    std::filesystem::remove(outPath_, ignored);
    std::filesystem::remove(errPath_, ignored);
    return result;
}

ProgramResult runProgram(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                         const std::vector<std::string>& environment) {
    // The temporary is waited on before it is destroyed, so its destructor finds pid -1 and does
    // nothing.
    return RunningProgram(args, scratch, environment).wait();
}

}  // namespace orlavo::test
