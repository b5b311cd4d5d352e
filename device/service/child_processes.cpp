/*
 * Tracks started children, each with a pidfd where the kernel allows one. add opens the pidfd,
 * endFds hands the pidfds to poll, reapEnded drops the children that have ended, and killAll ends
 * the rest.
 */
#include "device/service/child_processes.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orlavo::device {

void ChildProcesses::add(ce::Process process) {
    if (!process.valid()) return;
    // The child is not reaped before it leaves the list, so its pid still names it here.
    ce::UniqueFd endFd(static_cast<int>(::syscall(SYS_pidfd_open, process.pid(), 0)));
    children_.push_back(Child{std::move(process), std::move(endFd)});
}

std::vector<int> ChildProcesses::endFds() const {
    std::vector<int> fds;
    for (const auto& child : children_) {
        if (child.endFd) fds.push_back(child.endFd.get());
    }
    return fds;
}

void ChildProcesses::reapEnded() {
    std::erase_if(children_, [](Child& child) {
        // A child leaves the list when wait(0) reports anything but a time-out.
        return child.process.wait(0) != ce::Process::WaitResult::TimedOut;
    });
}

void ChildProcesses::killAll() {
    for (auto& child : children_) {
        if (child.endFd) {
            (void)::syscall(SYS_pidfd_send_signal, child.endFd.get(), SIGKILL, nullptr, 0);
        } else {
            (void)::kill(child.process.pid(), SIGKILL);
        }
    }
    // Every child is signalled before any is waited for, so the waits overlap.
    for (auto& child : children_) (void)child.process.wait(ce::Process::kInfinite);
    children_.clear();
}

}  // namespace orlavo::device
