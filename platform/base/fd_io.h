// Whole reads and writes on a descriptor: write(2) and read(2) may do part of the work or be
// interrupted by a signal, and every caller wants all of it or a failure with errno set.
#pragma once

#include <cstddef>
#include <string_view>

namespace ce {

// Writes all `size` bytes; false with errno set when a write fails.
bool writeAll(int fd, const void* data, std::size_t size);
// Reads exactly `size` bytes; false with errno set when a read fails, EIO at an early end of file.
bool readExactly(int fd, void* data, std::size_t size);
// Sends all of `bytes` on a socket without raising SIGPIPE when the peer has gone; false with errno
// set when a send fails.
bool sendAll(int fd, std::string_view bytes);
// Copies from the current offset of `from` to its end onto `to`; false with errno set on failure.
bool copyBytes(int from, int to);

}  // namespace ce
