// Opening a data file so that nothing in its place can stall the program: the open never blocks,
// and a FIFO (or anything else that is not a regular file) put where a store, a sync file or a
// language file belongs is refused at once, instead of leaving the program waiting in open() for
// a writer while it holds the store's mutex.
#pragma once

#include <sys/types.h>

#include <filesystem>

#include "platform/base/unique_fd.h"

namespace ce {

// Opens a host file that must be a regular file. `flags` are open(2)'s (O_RDONLY, O_WRONLY, O_PATH,
// O_CREAT, O_TRUNC...); close-on-exec is always added. The returned descriptor blocks as usual.
// Invalid with errno set on failure; EINVAL when the file is not a regular file.
UniqueFd openRegularFile(const std::filesystem::path& path, int flags, mode_t mode = 0);

// The two halves of openRegularFile for other ways of opening: the flags to open with, and the
// check of what was opened (the descriptor back in blocking mode, or invalid with errno set).
int nonBlockingOpenFlags(int flags);
UniqueFd keepRegularFile(UniqueFd fd, int flags);
// The mode open(2) takes: `mode` with O_CREAT, else 0.
mode_t creationMode(int flags, mode_t mode);
// An invalid descriptor with errno set to `error`.
UniqueFd failedOpen(int error);

}  // namespace ce
