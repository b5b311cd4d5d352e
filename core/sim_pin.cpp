/*
 * Keeps a PIN's UTF-16 characters in one heap buffer sized once, converts them to and from
 * little-endian byte pairs, and zeroes the buffer with sodium_memzero before it is released, on
 * destruction or move-assignment. A move hands the buffer over and sets the source size to 0, so
 * the emptied source wipes nothing.
 */
#include "core/sim_pin.h"

#include <sodium.h>

#include <algorithm>
#include <utility>

namespace orlavo {

SimPin::SimPin(std::u16string_view text) {
    if (text.empty()) return;
    chars_ = std::make_unique<char16_t[]>(text.size());
    std::copy(text.begin(), text.end(), chars_.get());
    size_ = text.size();
}

SimPin SimPin::fromUtf16Bytes(std::span<const std::uint8_t> bytes) {
    SimPin pin;
    // A trailing odd byte is dropped, so 5 bytes give 2 characters and 1 byte gives an empty PIN.
    const std::size_t count = bytes.size() / 2;
    if (count == 0) return pin;
    pin.chars_ = std::make_unique<char16_t[]>(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The low byte comes first: 0x31, 0x00 gives u'1'.
        pin.chars_[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    pin.size_ = count;
    return pin;
}

SimPin::SimPin(SimPin&& other) noexcept
    : chars_(std::move(other.chars_)), size_(std::exchange(other.size_, 0)) {}

SimPin& SimPin::operator=(SimPin&& other) noexcept {
    if (this != &other) {
        // The held PIN is zeroed before the other's buffer replaces it; otherwise its characters
        // would be freed unwiped.
        wipe();
        chars_ = std::move(other.chars_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SimPin::~SimPin() {
    wipe();
}

void SimPin::wipe() noexcept {
    // chars_ is null for an empty PIN, so only a real buffer of size_ characters is zeroed.
    if (chars_) sodium_memzero(chars_.get(), size_ * sizeof(char16_t));
    chars_.reset();
    size_ = 0;
}

ce::SecretBytes SimPin::utf16Bytes() const {
    ce::SecretBytes bytes(size_ * 2);
    for (std::size_t i = 0; i < size_; ++i) {
        bytes.data()[2 * i] = static_cast<std::uint8_t>(chars_[i] & 0xFF);
        bytes.data()[2 * i + 1] = static_cast<std::uint8_t>(chars_[i] >> 8);
    }
    return bytes;
}

}  // namespace orlavo
