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

namespace orlavo {

class FileReader final : public ByteReader {
  public:
    // Starts at the descriptor's current offset.
    explicit FileReader(UniqueFd fd);
    FileReader(FileReader&&) = default;
    FileReader& operator=(FileReader&&) = default;

    // An existing file, opened for reading only; nullopt when it cannot be opened.
    static std::optional<FileReader> open(const std::filesystem::path& path);

    // True once a read failed for another reason than the end of the file.
    bool error() const { return error_; }

  private:
    std::size_t readSome(void* out, std::size_t size) override;

    UniqueFd fd_;
    std::vector<unsigned char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool error_ = false;
};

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

    // Flush, then move to an absolute offset.
    [[nodiscard]] bool seek(std::uint64_t offset);

    // Flush and close the descriptor; false when anything failed, including the close.
    [[nodiscard]] bool close();

    int fd() const { return fd_.get(); }

  private:
    bool writeAll(const void* data, std::size_t size) override;

    UniqueFd fd_;
    std::vector<unsigned char> buffer_;
};

}  // namespace orlavo
