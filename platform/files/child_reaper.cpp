/*
 * A single detached thread reaps the children handed over by reapInBackground. take queues a child
 * under the mutex and bumps an eventfd, and run polls that eventfd together with every watched
 * pidfd. On a wake, run moves the queued children into its own list. After each poll it tries
 * waitpid, without blocking, on each watched child and drops any that was reaped or can no longer
 * be waited for, closing its pidfd. The Reaper is created on first use and is never destroyed.
 */
#include "platform/files/child_reaper.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace ce {

namespace {

struct Child {
    pid_t pid;
    int pidfd;
};

class Reaper {
  public:
    // The reaper lives to the end of the process, like the thread that serves it.
    static Reaper* instance() {
        // A function-local static runs start once, even with concurrent first callers. A null from
        // a failed start is kept, so every later call also gets null and nothing is retried.
        static Reaper* const reaper = start();
        return reaper;
    }

    void take(Child child) {
        {
            std::lock_guard lock(mutex_);
            arrived_.push_back(child);
        }
        const std::uint64_t one = 1;
        // The eventfd counter adds writes together, so several takes before the thread wakes still
        // need only one read.
        while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

  private:
    explicit Reaper(int wake) : wake_(wake) {}

    static Reaper* start() {
        const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake < 0) return nullptr;
        auto* reaper = new Reaper(wake);
        try {
            std::thread([reaper] { reaper->run(); }).detach();
        } catch (const std::system_error&) {
            ::close(wake);
            delete reaper;
            return nullptr;
        }
        return reaper;
    }

    [[noreturn]] void run() {
        std::vector<Child> watched;
        std::vector<pollfd> fds;
        for (;;) {
            fds.assign(1, pollfd{wake_, POLLIN, 0});
            for (const Child& child : watched) fds.push_back(pollfd{child.pidfd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), -1) < 0) continue;  // EINTR: look again
            if (fds[0].revents != 0) {
                std::uint64_t count = 0;
                (void)::read(wake_, &count, sizeof count);
                std::lock_guard lock(mutex_);
                // New children join poll only on the next pass, when fds is rebuilt from watched.
                watched.insert(watched.end(), arrived_.begin(), arrived_.end());
                arrived_.clear();
            }
            // A readable pidfd is a child that has ended; one that cannot be reaped is gone too.
            std::erase_if(watched, [](const Child& child) {
                // With WNOHANG, 0 means still running, so the entry stays. A pid already reaped or
                // not a child gives a nonzero result, and the entry is dropped.
                const pid_t done = ::waitpid(child.pid, nullptr, WNOHANG);
                if (done == 0 || (done < 0 && errno == EINTR)) return false;
                ::close(child.pidfd);
                return true;
            });
        }
    }

    const int wake_;
    std::mutex mutex_;
    std::vector<Child> arrived_;
};

}  // namespace

bool reapInBackground(pid_t pid, int pidfd) {
    if (pidfd < 0) return false;
    Reaper* reaper = Reaper::instance();
    if (reaper == nullptr) return false;
    reaper->take(Child{pid, pidfd});
    return true;
}

}  // namespace ce
