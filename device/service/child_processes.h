// The programs the device service started and that still run. Each child has a pidfd that turns
// readable when it ends, so the service's poll() reaps it at once and no zombie stays behind; and
// since a child is only reaped here, its pid cannot be reused while it is in the list, so ending
// the children at a reboot never hits a stranger.
#pragma once

#include <vector>

#include "platform/files/process.h"
#include "platform/base/unique_fd.h"

namespace orlavo::device {

class ChildProcesses {
  public:
    ChildProcesses() = default;
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;

    void add(ce::Process process);

    // Descriptors to poll for reading; one turns readable when its child ends. A child without a
    // pidfd (an old kernel) is reaped at the next reapEnded() instead.
    std::vector<int> endFds() const;

    // Reaps every child that has ended.
    void reapEnded();

    // Kills every child (SIGKILL: the device goes down, nobody gets to finish) and reaps it.
    void killAll();

    std::size_t size() const { return children_.size(); }

  private:
    struct Child {
        ce::Process process;
        ce::UniqueFd endFd;
    };

    std::vector<Child> children_;
};

}  // namespace orlavo::device
