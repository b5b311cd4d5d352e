#include "platform/base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace ce {

UniqueFd failedOpen(int error) {
    errno = error;
    return {};
}

mode_t creationMode(int flags, mode_t mode) {
    return (flags & O_CREAT) != 0 ? mode : 0;
}

// No blocking on a FIFO or device, no terminal taken over, nothing passed on to programs started
// later. O_PATH takes none of the others.
int nonBlockingOpenFlags(int flags) {
    if ((flags & O_PATH) != 0) return flags | O_CLOEXEC;
    return flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
}

UniqueFd keepRegularFile(UniqueFd fd, int flags) {
    if (!fd) return fd;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failedOpen(errno);
    if (!S_ISREG(st.st_mode)) return failedOpen(EINVAL);
    if ((flags & O_PATH) == 0) {
        const int status = ::fcntl(fd.get(), F_GETFL);
        if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
            return failedOpen(errno);
        }
    }
    return fd;
}

UniqueFd openRegularFile(const std::filesystem::path& path, int flags, mode_t mode) {
    return keepRegularFile(
        UniqueFd(::open(path.c_str(), nonBlockingOpenFlags(flags), creationMode(flags, mode))),
        flags);
}

}  // namespace ce
