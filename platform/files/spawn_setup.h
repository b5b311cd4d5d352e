// posix_spawn attributes and file actions for starting a child cleanly: no blocked or ignored
// signals inherited, and none of our descriptors beyond the ones named here.
#pragma once

#include <spawn.h>

#include <optional>

namespace ce {

struct SpawnOptions {
    // Its own session, no terminal: for a daemon such as the device service.
    bool newSession = false;
    // Standard input and output go to /dev/null instead of being inherited.
    bool nullStdio = false;
    // One descriptor of ours that the child gets as `childFd`.
    std::optional<int> passFd;
    int childFd = 3;
};

class SpawnSetup {
  public:
    explicit SpawnSetup(const SpawnOptions& options = {});
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup();

    bool ok() const { return ok_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attr() const { return &attr_; }

  private:
    bool ok_ = false;
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attr_{};
};

}  // namespace ce
