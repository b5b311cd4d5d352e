// The file is outside input: every offset and size read from it is checked against the file's
// real size before use, and only small note segments are read at all.
#include "platform/files/file_version.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/files/device_path.h"
#include "platform/base/unique_fd.h"

namespace ce {

namespace {

// Program header type of a note segment in the ELF standard; segments of any other type are
// skipped.
constexpr std::uint32_t kPtNote = 4;
// The name is compared together with its size, so a note's stored name must include its
// terminating NUL to match.
constexpr std::string_view kNoteOwner{"Orlavo\0", 7};  // the name with its terminator
// A version note is a few dozen bytes; larger note segments are not ours to read whole.
constexpr std::uint64_t kMaxNoteSegment = 64 * 1024;
// Caps the header walk, so a forged count cannot make the loop read many entries; a larger count
// makes the file count as carrying no version.
constexpr std::uint32_t kMaxProgramHeaders = 4096;

// Read-only access to one host file through a close-on-exec descriptor; every read is positional,
// so calls share no file offset and need no order.
class File {
  public:
    explicit File(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool open() const { return static_cast<bool>(fd_); }

    std::optional<std::uint64_t> size() const {
        struct stat st {};
        // Anything but a regular file gives nullopt, so readFileVersion stops before reading a
        // header from a folder, device or pipe.
        if (fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return static_cast<std::uint64_t>(st.st_size);
    }

    // Exactly `size` bytes at `offset`, or false.
    bool read(std::uint64_t offset, void* out, std::size_t size) const {
        auto* bytes = static_cast<unsigned char*>(out);
        // Loops because pread may return fewer bytes than asked; an interrupted call is retried,
        // while an error or end of file before all bytes arrive gives false.
        while (size > 0) {
            const ssize_t n = ::pread(fd_.get(), bytes, size, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes += n;
            size -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
        }
        return true;
    }

  private:
    UniqueFd fd_;
};

// Reads `width` bytes as a little-endian number, from the last byte down: {0x34, 0x12} with width
// 2 gives 0x1234.
std::uint64_t le(const unsigned char* p, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = (value << 8) | p[i];
    return value;
}

struct ElfLayout {
    bool is64 = false;
    std::uint64_t phoff = 0;
    std::uint32_t phentsize = 0;
    std::uint32_t phnum = 0;
};

std::optional<ElfLayout> readElfHeader(const File& file) {
    unsigned char header[64] = {};
    // 52 bytes is the size of a 32-bit ELF header; the rest of a 64-bit header is read only once
    // the class byte asks for it.
    if (!file.read(0, header, 52)) return std::nullopt;
    if (std::memcmp(header,
                    "\x7f"
                    "ELF",
                    4) != 0)
        return std::nullopt;
    // Only little-endian files: the machines the device runs on.
    if (header[5] != 1) return std::nullopt;
    ElfLayout layout;
    // Byte 4 is the ELF class: 2 for 64-bit, 1 for 32-bit, and any other value is refused.
    if (header[4] == 2) {
        if (!file.read(0, header, 64)) return std::nullopt;
        layout.is64 = true;
        layout.phoff = le(header + 32, 8);
        layout.phentsize = static_cast<std::uint32_t>(le(header + 54, 2));
        layout.phnum = static_cast<std::uint32_t>(le(header + 56, 2));
        // An entry smaller than the fields read from it later is refused; a larger one is
        // accepted, and only its first bytes are used.
        if (layout.phentsize < 56) return std::nullopt;
    } else if (header[4] == 1) {
        layout.phoff = le(header + 28, 4);
        layout.phentsize = static_cast<std::uint32_t>(le(header + 42, 2));
        layout.phnum = static_cast<std::uint32_t>(le(header + 44, 2));
        if (layout.phentsize < 32) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (layout.phnum > kMaxProgramHeaders) return std::nullopt;
    return layout;
}

// Walks the notes of one segment; notes are aligned to 4 bytes, or to 8 in a segment aligned so.
std::optional<FileVersion> findVersionNote(const std::vector<unsigned char>& notes,
                                           std::uint64_t alignment) {
    const std::uint64_t align = alignment == 8 ? 8 : 4;
    const auto padded = [align](std::uint64_t n) { return (n + align - 1) / align * align; };
    std::uint64_t at = 0;
    // Each note starts with three 4-byte words (name size, descriptor size, type); fewer than 12
    // bytes left end the walk.
    while (notes.size() - at >= 12) {
        const unsigned char* head = notes.data() + at;
        const std::uint64_t nameSize = le(head, 4);
        const std::uint64_t descSize = le(head + 4, 4);
        const std::uint64_t type = le(head + 8, 4);
        const std::uint64_t nameAt = at + 12;
        const std::uint64_t descAt = nameAt + padded(nameSize);
        const std::uint64_t next = descAt + padded(descSize);
        // A note that runs past the segment ends the search in this segment, since the next note's
        // start is then unknown.
        if (next > notes.size() || descAt > notes.size()) return std::nullopt;
        const std::string_view name(reinterpret_cast<const char*>(notes.data() + nameAt),
                                    static_cast<std::size_t>(nameSize));
        // Only the first matching note counts; a descriptor under 8 bytes cannot hold the four
        // 16-bit numbers, so such a note is passed over.
        if (type == kFileVersionNoteType && name == kNoteOwner && descSize >= 8) {
            const unsigned char* desc = notes.data() + descAt;
            return FileVersion{static_cast<std::uint16_t>(le(desc, 2)),
                               static_cast<std::uint16_t>(le(desc + 2, 2)),
                               static_cast<std::uint16_t>(le(desc + 4, 2)),
                               static_cast<std::uint16_t>(le(desc + 6, 2))};
        }
        at = next;
    }
    return std::nullopt;
}

}  // namespace

std::optional<FileVersion> readFileVersion(const std::filesystem::path& hostFile) {
    const File file(hostFile);
    if (!file.open()) return std::nullopt;
    const auto fileSize = file.size();
    // A file whose size cannot be read is never parsed.
    const auto layout = fileSize ? readElfHeader(file) : std::nullopt;
    if (!layout) return std::nullopt;

    for (std::uint32_t i = 0; i < layout->phnum; ++i) {
        const std::uint64_t entryAt = layout->phoff + std::uint64_t{i} * layout->phentsize;
        unsigned char entry[56] = {};
        // Only the fields up to the alignment are read, which fit in the minimum entry sizes
        // checked in readElfHeader.
        const std::size_t entrySize = layout->is64 ? 56 : 32;
        // Checked as a difference so that a huge entry offset cannot wrap around the sum.
        if (entryAt > *fileSize || *fileSize - entryAt < entrySize ||
            !file.read(entryAt, entry, entrySize)) {
            return std::nullopt;
        }
        if (le(entry, 4) != kPtNote) continue;
        const std::uint64_t offset = layout->is64 ? le(entry + 8, 8) : le(entry + 4, 4);
        const std::uint64_t size = layout->is64 ? le(entry + 32, 8) : le(entry + 16, 4);
        const std::uint64_t alignment = layout->is64 ? le(entry + 48, 8) : le(entry + 28, 4);
        // An oversized note segment, or one outside the file, is skipped and the walk goes on; a
        // header entry outside the file ends it.
        if (size > kMaxNoteSegment || offset > *fileSize || *fileSize - offset < size) continue;
        std::vector<unsigned char> notes(static_cast<std::size_t>(size));
        if (!file.read(offset, notes.data(), notes.size())) continue;
        // The first version note found, in program header order, is the result.
        if (auto version = findVersionNote(notes, alignment)) return version;
    }
    return std::nullopt;
}

std::optional<FileVersion> getFileVersion(const DeviceRoot& root, std::u16string_view path) {
    const auto host = toHostPath(root, path);
    if (!host) return std::nullopt;
    return readFileVersion(*host);
}

}  // namespace ce
