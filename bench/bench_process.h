// Starting host programs from the benchmarks (cedevice, orlavoctl, the probes): the exit code, the
// time to the process's exit and its peak resident memory.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace orlavo::bench {

struct Finished {
    int exitCode = -1;   // -1: not started, or ended by a signal; 127: the program did not run
    double ms = 0;       // start to exit, wall clock
    long peakRssKb = 0;  // the child's peak resident set
};

// Runs `args` (args[0] a path) to its end; its standard output goes to `output` when not empty.
// The child is forked, then runs the program at once: a child of posix_spawn runs in this
// process's memory until its exec, and the exec charges this process's peak resident set (the
// high-water mark, which giving memory back does not lower) to the child, so that its peak would
// be at least this process's. A forked child is charged only what this process holds at the fork.
inline Finished runTimed(std::vector<std::string> args, const std::string& output = {}) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    Finished finished;
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls until the exec: this process may have threads.
        if (!output.empty()) {
            const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0) _exit(127);
        }
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    if (pid < 0) return finished;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    finished.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    finished.peakRssKb = usage.ru_maxrss;
    finished.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return finished;
}

// The exit code of `args` run to its end, or -1.
inline int run(std::vector<std::string> args) {
    return runTimed(std::move(args)).exitCode;
}

}  // namespace orlavo::bench
