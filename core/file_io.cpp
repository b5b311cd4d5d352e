/*
 * Buffers file reads and writes for ByteReader and ByteWriter. The reader fills a 64 KiB buffer
 * and exposes its unread part as the window. The writer collects bytes in the buffer's free part
 * and hands them to the descriptor in writeAll, flush, seek, sync and close. Both start at the
 * descriptor's current offset, so positions match the file. Only the first system errno is kept.
 */
#include "core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/base/fd_io.h"
#include "platform/base/regular_file.h"

namespace orlavo {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// A negative descriptor, or an lseek that fails (as on a pipe), gives position 0.
std::uint64_t currentOffset(int fd) {
    const off_t offset = fd >= 0 ? ::lseek(fd, 0, SEEK_CUR) : -1;
    return offset < 0 ? 0 : static_cast<std::uint64_t>(offset);
}

// The cause of a failed openRegularFile(path, O_RDONLY), whose errno is `error`.
ce::Error openError(const std::filesystem::path& path, int error) {
    if (error == ENOENT) {
        return ce::Error::of(ce::Errc::NotFound, path.string(), "cannot open: no such file");
    }
    if (error == EINVAL) {
        // What openRegularFile refuses: anything that is not a regular file.
        std::error_code ec;
        // The error_code form never throws; when the test itself fails, the text says "not a
        // regular file".
        const bool folder = std::filesystem::is_directory(path, ec);
        return ce::Error::of(ce::Errc::Refused, path.string(),
                             folder ? "is a folder, not a file" : "is not a regular file");
    }
    return ce::Error::io(path.string(), error, "cannot open");
}

}  // namespace

FileReader::FileReader(UniqueFd fd) : ByteReader(currentOffset(fd.get())), fd_(std::move(fd)) {}

ce::Result<FileReader> FileReader::open(const std::filesystem::path& path) {
    UniqueFd fd = ce::openRegularFile(path, O_RDONLY);
    if (fd) return FileReader(std::move(fd));
    // errno is read here as the argument, before any other call can change the open's cause.
    return openError(path, errno);
}

ce::Result<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path) {
    UniqueFd fd = ce::openRegularFile(path, O_RDONLY);
    if (!fd) return openError(path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return ce::Error::io(path.string(), errno, "cannot read its size");
    std::vector<std::uint8_t> bytes;
    try {
        // A size that memory cannot hold becomes an error instead of an escaping exception.
        bytes.resize(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        return ce::Error::io(path.string(), ENOMEM, "no memory left to read it");
    }
    if (!ce::readExactly(fd.get(), bytes.data(), bytes.size())) {
        return ce::Error::io(path.string(), errno, "reading failed");
    }
    return bytes;
}

std::size_t FileReader::readSome(void* out, std::size_t size) {
    auto* dst = static_cast<unsigned char*>(out);
    // What the window still holds comes first.
    std::size_t copied = static_cast<std::size_t>(windowEnd() - windowNext());
    if (copied > 0) std::memcpy(dst, windowNext(), copied);
    // The window is emptied before any read, so that no byte is handed out twice if the loop stops
    // early.
    setWindow(windowEnd(), windowEnd());
    while (copied < size) {
        // After a read error, later calls return only what the window still held; the descriptor
        // is not tried again.
        if (readError_ != 0 || !fd_) break;
        // A large read goes straight to the caller; small field reads share one buffer fill.
        if (size - copied >= kBufferSize) {
            const ssize_t got = ::read(fd_.get(), dst + copied, size - copied);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) readError_ = errno;
            if (got <= 0) break;
            copied += static_cast<std::size_t>(got);
            continue;
        }
        buffer_.resize(kBufferSize);
        const ssize_t got = ::read(fd_.get(), buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) readError_ = errno;
        // 0 is the end of the file; the caller then receives fewer than size bytes.
        if (got <= 0) break;
        const std::size_t chunk = std::min(size - copied, static_cast<std::size_t>(got));
        std::memcpy(dst + copied, buffer_.data(), chunk);
        copied += chunk;
        // Asking 10 bytes when a read returned 65536 copies 10, and the other 65526 stay in the
        // window for the next fields.
        setWindow(buffer_.data() + chunk, buffer_.data() + got);
    }
    return copied;
}

FileWriter::FileWriter(UniqueFd fd) : ByteWriter(currentOffset(fd.get())), fd_(std::move(fd)) {
    buffer_.resize(kBufferSize);
    setWindow(buffer_.data(), buffer_.data() + buffer_.size());
}

std::size_t FileWriter::buffered() const {
    return static_cast<std::size_t>(windowNext() - buffer_.data());
}

bool FileWriter::writeOut(const unsigned char* data, std::size_t size) {
    if (!ce::writeAll(fd_.get(), data, size)) {
        // Only the first errno is kept, so writeError reports the cause that started the failure.
        if (writeError_ == 0) writeError_ = errno;
        return false;
    }
    sinceWriteBack_ += size;
    // With writeBackEvery_ at 1 MiB, a request goes out after sixteen full 64 KiB buffers.
    if (writeBackEvery_ != 0 && sinceWriteBack_ >= writeBackEvery_) {
        // Every dirty page of the file; pages already on their way are passed over. Only a hint:
        // a failure changes nothing, the final sync still writes everything.
        (void)::sync_file_range(fd_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        sinceWriteBack_ = 0;
    }
    return true;
}

bool FileWriter::writeAll(const void* data, std::size_t size) {
    if (!fd_) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Buffered bytes go out first to keep the file's order; data of a buffer's size or more then
    // bypasses the buffer, and smaller data starts a new fill.
    if (!writeOut(buffer_.data(), buffered())) return false;
    setWindow(buffer_.data(), buffer_.data() + buffer_.size());
    if (size >= kBufferSize) return writeOut(bytes, size);
    std::memcpy(buffer_.data(), bytes, size);
    setWindow(buffer_.data() + size, buffer_.data() + buffer_.size());
    return true;
}

bool FileWriter::flush() {
    // Once the writer is marked failed, every later flush, and so sync and seek, returns false.
    if (failed() || !fd_) return false;
    if (!writeOut(buffer_.data(), buffered())) {
        setFailed();
        return false;
    }
    setWindow(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
}

bool FileWriter::sync() {
    if (!flush()) return false;
    if (::fsync(fd_.get()) != 0) {
        if (writeError_ == 0) writeError_ = errno;
        setFailed();
        return false;
    }
    return true;
}

bool FileWriter::seek(std::uint64_t offset) {
    if (!flush()) return false;
    if (::lseek(fd_.get(), static_cast<off_t>(offset), SEEK_SET) < 0) {
        if (writeError_ == 0) writeError_ = errno;
        setFailed();
        return false;
    }
    // The buffer is empty after the flush, so the position can be set straight to the new offset.
    setPosition(offset);
    return true;
}

bool FileWriter::close() {
    const bool flushed = flush();
    // The descriptor is closed even when the flush failed.
    const bool closed = fd_.close();
    if (!closed) {
        if (writeError_ == 0) writeError_ = errno;
        setFailed();
    }
    return flushed && closed;
}

}  // namespace orlavo
