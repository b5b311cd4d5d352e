/*
 * Loops read, write and send until the whole request is done, retrying after EINTR and stopping
 * with errno set on any other failure. copyBytes streams through a 64 KiB buffer and hands each
 * chunk to writeAll.
 */
#include "platform/base/fd_io.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace ce {

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t done = ::write(fd, bytes, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (done == 0) {
            errno = EIO;  // no progress and no error: give up rather than spin
            return false;
        }
        bytes += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool readExactly(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // An end of file before `size` bytes have arrived counts as a short read, reported as EIO
        // so that errno is set for the caller.
        if (got == 0) {
            errno = EIO;
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE rather than kill the process
        // with SIGPIPE.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool copyBytes(int from, int to) {
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A read of 0 is the end of input, and every earlier chunk has already been written in
        // full.
        if (got == 0) return true;
        if (!writeAll(to, buffer.data(), static_cast<std::size_t>(got))) return false;
    }
}

}  // namespace ce
