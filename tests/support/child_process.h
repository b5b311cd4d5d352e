// The test's child processes: a helper program talked to over its standard input and output line
// by line, and a program run to its end with its output collected. Every wait is bounded and
// goes on through signals (EINTR); a child the test lets go of is killed and reaped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orlavo::test {

// A started helper program whose standard input and output are pipes of the test.
class ChildProcess {
  public:
    // args[0] is the program's host path. `environment` changes the test's own environment for
    // the child: "NAME=value" replaces the entry of that name or is added, "NAME" removes it.
    explicit ChildProcess(const std::vector<std::string>& args,
                          const std::vector<std::string>& environment = {});
    // Kills (SIGKILL, and SIGCONT for a stopped child) and reaps a child that has not ended.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The next line the child wrote (without "\n"); nullopt when none comes in time or it ended.
    std::optional<std::string> readLine(
        std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Reads lines until one equals `line`; false when it does not come in time.
    bool waitForLine(const std::string& line,
                     std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Writes the line and "\n"; false when the child no longer reads (it ended).
    bool writeLine(const std::string& line);
    // Closes the child's standard input: it reads the end of its input next.
    void closeInput();

    void signal(int signo);
    // The exit code once the child ended (-1 after a signal); nullopt when it has not ended in
    // time.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // The wait status (as waitpid gives it) once the child ended; nullopt when it has not in time.
    std::optional<int> waitStatus(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Kills the child (SIGKILL) and reaps it now.
    void kill();

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string buffered_;
};

struct ProgramResult {
    int exitCode = -1;  // -1 when the program did not end normally
    std::string out;
    std::string err;
};

// A started program whose standard input is /dev/null and whose output goes to files in
// `scratch`; wait() collects it. Waited for when dropped. `environment` as for ChildProcess.
class RunningProgram {
  public:
    RunningProgram(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                   const std::vector<std::string>& environment = {});
    RunningProgram(RunningProgram&& other) noexcept;
    RunningProgram& operator=(RunningProgram&&) = delete;
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram();

    // -1 when it could not be started.
    pid_t pid() const { return pid_; }
    // Whether it still runs; reaps it when it has ended.
    bool running();
    // Kills it (SIGKILL) when it still runs; wait() then collects what it wrote.
    void kill();
    // Waits without limit for the end; the result once, an empty one after.
    ProgramResult wait();

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string outPath_;
    std::string errPath_;
};

// Starts the program and waits for its end.
ProgramResult runProgram(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                         const std::vector<std::string>& environment = {});

}  // namespace orlavo::test
