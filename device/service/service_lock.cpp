/*
 * Takes and asks about the per-root service lock: acquire() creates the .ipc folder, opens the
 * lock file, takes a whole-file write lock without waiting and replaces the file's content with
 * this process's pid. runningService() only asks the kernel, with F_OFD_GETLK, whether a write
 * lock is held, and then reads the pid its holder wrote.
 */
#include "device/service/service_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>

#include "platform/notify/service_channel.h"

namespace orlavo::device {

namespace {

// The pid the holder wrote; 0 when the file is still empty or holds something else.
pid_t readPid(int fd) {
    char text[32] = {};
    // At most 31 bytes from offset 0, leaving room for the terminator; pread does not move the
    // file offset.
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return 0;
    pid_t pid = 0;
    // Text after the digits is not checked, so "123\n" still gives 123.
    const auto [end, error] = std::from_chars(text, text + got, pid);
    return error == std::errc() && pid > 0 ? pid : 0;
}

flock wholeFile(short type) {
    flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // A length of 0 covers the file to its end, however long it grows.
    lock.l_len = 0;
    return lock;
}

}  // namespace

std::optional<ServiceLock> ServiceLock::acquire(const ce::DeviceRoot& root,
                                                std::optional<pid_t>& holder) {
    holder.reset();
    std::error_code ec;
    std::filesystem::create_directories(root.ipcDir(), ec);
    ce::UniqueFd fd(
        ::open(ce::serviceLockPath(root).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) return std::nullopt;
    flock lock = wholeFile(F_WRLCK);
    // Does not wait: EAGAIN or EACCES means another process holds the lock.
    if (::fcntl(fd.get(), F_OFD_SETLK, &lock) != 0) {
        if (errno == EAGAIN || errno == EACCES) holder = readPid(fd.get());
        return std::nullopt;
    }
    const std::string pid = std::to_string(::getpid());
    // Truncating first keeps a shorter pid from leaving digits behind; writing "987" over "12345"
    // would otherwise read back as 98745.
    if (::ftruncate(fd.get(), 0) != 0 ||
        ::pwrite(fd.get(), pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        return std::nullopt;
    }
    return ServiceLock(std::move(fd));
}

std::optional<pid_t> ServiceLock::runningService(const ce::DeviceRoot& root) {
    const ce::UniqueFd fd(::open(ce::serviceLockPath(root).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) return std::nullopt;
    flock lock = wholeFile(F_WRLCK);
    // A held write lock conflicts with the one asked about and is reported; F_UNLCK means nobody
    // holds it.
    if (::fcntl(fd.get(), F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return std::nullopt;
    return readPid(fd.get());
}

}  // namespace orlavo::device
