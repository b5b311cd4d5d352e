// A helper program started with fork+exec for a cross-process test, talking over its stdin and
// stdout line by line; killed and reaped when the test lets go of it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orlavo::test {

class ChildProcess {
  public:
    // args[0] is the program's host path; extra environment entries are added to the test's own.
    explicit ChildProcess(const std::vector<std::string>& args,
                          const std::vector<std::string>& extraEnv = {});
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
    bool writeLine(const std::string& line);

    void signal(int signo);
    // The exit code once the child ended (-1 for a signal); nullopt when it has not ended in time.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = std::chrono::seconds(60));

  private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string buffered_;
};

}  // namespace orlavo::test
