/*
 * Starts a helper program with posix_spawn, its stdin and stdout wired to two pipes, and talks to
 * it line by line. The constructor keeps the parent's ends of both pipes. readLine gathers output
 * in buffered_ and hands out one line at a time, and waitForLine builds on it under one shared
 * deadline. exitCode_ is set once waitExit reaps the child; signal and the destructor check it so
 * they never act on a reaped pid.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace orlavo::test {

ChildProcess::ChildProcess(const std::vector<std::string>& args,
                           const std::vector<std::string>& extraEnv) {
    int in[2];
    int out[2];
    // O_CLOEXEC keeps these ends out of the child past exec; the dup2 actions below give it copies
    // on fds 0 and 1, and dup2 clears that flag on the new descriptors so they survive exec.
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);

    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The extra entries come first, so when a name appears twice, a lookup that takes the first
    // match sees the extra value rather than the test's own.
    std::vector<std::string> env(extraEnv);
    for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // Only the parent's ends stay open because the child's ends were closed just above, so read
    // returns 0 once the child's stdout closes.
    toChild_ = in[1];
    fromChild_ = out[0];
}

ChildProcess::~ChildProcess() {
    // A child not yet reaped by waitExit is killed and then reaped, with waitpid retried while a
    // signal interrupts it.
    if (pid_ > 0 && !exitCode_) {
        ::kill(pid_, SIGKILL);
        ::kill(pid_, SIGCONT);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (toChild_ >= 0) ::close(toChild_);
    if (fromChild_ >= 0) ::close(fromChild_);
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A line left over from an earlier read is returned before any new read, so one read
        // holding several lines serves several calls.
        if (const auto end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The remaining time is recomputed each round, so the whole call keeps to timeout across
        // EINTR retries and partial reads; e.g. with a 100 ms timeout and 70 ms already spent,
        // poll waits at most 30 ms.
        if (left.count() <= 0 || fromChild_ < 0) return std::nullopt;
        pollfd entry{fromChild_, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char chunk[512];
        const ssize_t got = ::read(fromChild_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // got == 0 is end of file: the child closed its stdout, so no further line comes, and a
        // trailing partial line without "\n" stays in buffered_.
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
        // Lines that differ are consumed and dropped, and each round passes only the time that is
        // left.
        const auto got = readLine(left);
        if (!got) return false;
        if (*got == line) return true;
    }
}

bool ChildProcess::writeLine(const std::string& line) {
    const std::string bytes = line + "\n";
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so the loop resumes at done until the whole line,
        // newline included, is out.
        const ssize_t n = ::write(toChild_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void ChildProcess::signal(int signo) {
    if (pid_ > 0 && !exitCode_) ::kill(pid_, signo);
}

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout) {
    if (exitCode_) return exitCode_;
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG polls every 10 ms instead of blocking, so the deadline holds; a child ended by a
        // signal records -1.
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return exitCode_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace orlavo::test
