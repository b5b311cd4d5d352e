/*
 * Out-of-line slow paths of ByteReader and ByteWriter, taken only when a field does not fit the
 * window a buffered source or sink lends, plus skip, UTF-16LE string writing and the two in-memory
 * classes. Each slow path passes the bytes to the derived class's readSome or writeAll and keeps
 * the base class's position and failure state in step.
 */
#include "core/byte_io.h"

#include <algorithm>

namespace orlavo {

std::size_t ByteReader::readBeyondWindow(void* out, std::size_t size) {
    // readSome hands out the window's remaining bytes first, so the position moves by exactly what
    // was copied, even on a short read.
    const std::size_t got = readSome(out, size);
    position_ += got;
    return got;
}

const unsigned char* ByteReader::readSpanBeyondWindow(std::size_t size) {
    // The buffer only grows, so a later span of the same or smaller size reuses it without
    // allocating.
    if (span_.size() < size) span_.resize(size);
    return readExact(span_.data(), size) ? span_.data() : nullptr;
}

bool ByteReader::skip(std::size_t size) {
    unsigned char scratch[512];
    while (size > 0) {
        const std::size_t chunk = std::min(size, sizeof scratch);
        if (!readExact(scratch, chunk)) return false;
        size -= chunk;
    }
    return true;
}

bool ByteWriter::writeBeyondWindow(const void* data, std::size_t size) {
    if (!writeAll(data, size)) {
        // Setting failed_ here makes the failure sticky for every later write; the position stays
        // where it was.
        failed_ = true;
        return false;
    }
    position_ += size;
    return true;
}

bool ByteWriter::writeStringZ(std::u16string_view text) {
    const unsigned char terminator[2] = {0, 0};
    if constexpr (std::endian::native == std::endian::little) {
        return write(text.data(), text.size() * 2) && write(terminator, sizeof terminator);
    }
    std::vector<unsigned char> bytes(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
    }
    return write(bytes.data(), bytes.size()) && write(terminator, sizeof terminator);
}

// Only the end of the bytes comes here: the rest of the window, then nothing.
std::size_t MemoryReader::readSome(void* out, std::size_t size) {
    const auto left = static_cast<std::size_t>(windowEnd() - windowNext());
    const std::size_t got = std::min(size, left);
    if (got > 0) std::memcpy(out, windowNext(), got);
    setWindow(windowNext() + got, windowEnd());
    return got;
}

bool MemoryWriter::writeAll(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // MemoryWriter never lends a window, so every write of one or more bytes comes here.
    bytes_.insert(bytes_.end(), bytes, bytes + size);
    return true;
}

}  // namespace orlavo
