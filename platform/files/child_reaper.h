// Reaps the children that nobody waits for: one background thread per process watches their
// pidfds and collects each as it ends, so no child stays a zombie and no start pays for a thread of
// its own.
#pragma once

#include <sys/types.h>

namespace ce {

// Hands the child `pid`, with its pidfd, to the process's reaper, which closes the pidfd once the
// child is reaped. False (nothing taken) when the reaper cannot run; the caller reaps it otherwise.
[[nodiscard]] bool reapInBackground(pid_t pid, int pidfd);

}  // namespace ce
