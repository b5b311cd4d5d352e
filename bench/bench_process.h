// Starting host programs from the benchmarks (cedevice, orlavoctl, the probes): the exit code, the
// time to the process's exit and its peak resident memory.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace orlavo::bench {

struct Finished {
    int exitCode = -1;   // -1: not started, or ended by a signal
    double ms = 0;       // start to exit, wall clock
    long peakRssKb = 0;  // the child's peak resident set
};

// Runs `args` (args[0] a path) to its end; its standard output goes to `output` when not empty.
inline Finished runTimed(std::vector<std::string> args, const std::string& output = {}) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    Finished finished;
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return finished;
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
