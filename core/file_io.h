// Reading and writing an open file through ByteReader/ByteWriter, buffered so that a store of many
// small fields costs few system calls.
//
// Both keep the file's absolute offset as their position: a reader made on a descriptor that stands
// at byte 16 (the test-run file after its time) reports the offsets of the file itself, which is
// what the run-state offset of a record must be. While a reader or writer lives it owns the
// descriptor's offset; a writer's bytes reach the file only on flush().
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/byte_io.h"
#include "core/unique_fd.h"
#include "platform/base/result.h"

namespace orlavo {

class FileReader final : public ByteReader {
  public:
    // Starts at the descriptor's current offset.
    explicit FileReader(UniqueFd fd);
    FileReader(FileReader&&) = default;
    FileReader& operator=(FileReader&&) = default;

    // An existing regular file, opened for reading only. Fails with the cause when it cannot be
    // opened or is something else (a FIFO there would otherwise stall the open): not found, a
    // folder or another kind of file (refused), or the system's error.
    static ce::Result<FileReader> open(const std::filesystem::path& path);

    // True once a read failed for another reason than the end of the file.
    bool error() const { return readError_ != 0; }
    int readError() const override { return readError_; }

  private:
    std::size_t readSome(void* out, std::size_t size) override;

    UniqueFd fd_;
    std::vector<unsigned char> buffer_;  // the unread part is the reader's window
    int readError_ = 0;
};

// The whole content of an existing regular file, read at once. Fails as FileReader::open fails,
// or with the system's error of the reading (EIO for a file that ends before its size).
ce::Result<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path);

class FileWriter final : public ByteWriter {
  public:
    // Starts at the descriptor's current offset.
    explicit FileWriter(UniqueFd fd);
    FileWriter(FileWriter&&) = default;
    FileWriter& operator=(FileWriter&&) = default;

    // Writes out what is buffered; false when the writer has failed at any point.
    [[nodiscard]] bool flush();

    // Flush, then the kernel's data to the device; false when anything failed.
    [[nodiscard]] bool sync();

    // For a large file that will be synced at its end: after every `bytes` written, the kernel is
    // asked to start writing them to the device at once (without waiting), so that the device
    // works while the rest is still being produced and the final sync has little left to do.
    // 0 (the default) leaves write-back to the kernel.
    void startWriteBackEvery(std::uint64_t bytes) { writeBackEvery_ = bytes; }

    // Flush, then move to an absolute offset.
    [[nodiscard]] bool seek(std::uint64_t offset);

    // Flush and close the descriptor; false when anything failed, including the close.
    [[nodiscard]] bool close();

    int fd() const { return fd_.get(); }

    // The errno of the first write, sync, seek or close that the system failed; 0 when none did
    // (an injected fault fails the writer without one).
    int writeError() const { return writeError_; }

  private:
    bool writeAll(const void* data, std::size_t size) override;

    // Bytes buffered so far: everything before the window.
    std::size_t buffered() const;
    bool writeOut(const unsigned char* data, std::size_t size);

    UniqueFd fd_;
    std::vector<unsigned char> buffer_;  // the free part is the writer's window
    std::uint64_t writeBackEvery_ = 0;
    std::uint64_t sinceWriteBack_ = 0;  // bytes handed to the kernel since the last request
    int writeError_ = 0;
};

}  // namespace orlavo
