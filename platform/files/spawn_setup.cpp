/*
 * Builds posix_spawn file actions and attributes so that a child starts with an empty signal mask,
 * each catchable signal at its default action, and no descriptors but 0-2 plus the one passed on.
 * It can also put the child in its own session and send its standard streams to /dev/null. ok_
 * says whether both objects are built. On any failure the constructor destroys what it had set up,
 * so the destructor acts only when ok_ is set.
 */
#include "platform/files/spawn_setup.h"

#include <fcntl.h>
#include <signal.h>

namespace ce {

SpawnSetup::SpawnSetup(const SpawnOptions& options) {
    ok_ = posix_spawn_file_actions_init(&actions_) == 0;
    if (!ok_) return;
    ok_ = posix_spawnattr_init(&attr_) == 0;
    if (!ok_) {
        posix_spawn_file_actions_destroy(&actions_);
        return;
    }
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // SIGKILL and SIGSTOP can never have their action changed, so they are left out of the set
    // reset to default.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);

    bool done = true;
    if (options.nullStdio) {
        done = posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
               posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0) == 0 &&
               posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0) == 0;
    }
    // Whatever descriptor some library left inheritable, the child gets only 0-2 and the one
    // passed on.
    int firstClosed = 3;
    if (done && options.passFd) {
        done = posix_spawn_file_actions_adddup2(&actions_, *options.passFd, options.childFd) == 0;
        // File actions run in order, so the dup2 comes before the close. With childFd 3, closing
        // starts at 4 and the passed descriptor survives.
        firstClosed = options.childFd + 1;
    }
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.newSession) flags |= POSIX_SPAWN_SETSID;
    ok_ = done && posix_spawn_file_actions_addclosefrom_np(&actions_, firstClosed) == 0 &&
          posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
          posix_spawnattr_setsigdefault(&attr_, &all) == 0 &&
          posix_spawnattr_setflags(&attr_, flags) == 0;
    if (!ok_) {
        posix_spawnattr_destroy(&attr_);
        posix_spawn_file_actions_destroy(&actions_);
    }
}

// When ok_ is false the constructor has already destroyed whatever it initialized.
SpawnSetup::~SpawnSetup() {
    if (!ok_) return;
    posix_spawnattr_destroy(&attr_);
    posix_spawn_file_actions_destroy(&actions_);
}

}  // namespace ce
