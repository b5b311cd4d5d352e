// Helpers of the store tests: hand-written record bytes and the files they go into.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_device.h"

namespace orlavo::test {

using Bytes = std::vector<std::uint8_t>;

// Builds little-endian bytes field by field, as a reader of the format would write them by hand.
class ByteBuilder {
  public:
    ByteBuilder& u8(std::uint8_t v) { return le(v, 1); }
    ByteBuilder& u16(std::uint16_t v) { return le(v, 2); }
    ByteBuilder& u32(std::uint32_t v) { return le(v, 4); }
    ByteBuilder& i32(std::int32_t v) { return le(static_cast<std::uint32_t>(v), 4); }
    ByteBuilder& u64(std::uint64_t v) { return le(v, 8); }
    ByteBuilder& raw(std::initializer_list<std::uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes);
        return *this;
    }
    ByteBuilder& append(const Bytes& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // UTF-16LE with its terminator.
    ByteBuilder& str(std::u16string_view text) {
        for (char16_t c : text) u16(c);
        return u16(0);
    }
    const Bytes& bytes() const { return bytes_; }
    operator Bytes() const { return bytes_; }

  private:
    ByteBuilder& le(std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes bytes_;
};

inline Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace orlavo::test
