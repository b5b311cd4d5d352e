// The SIM PIN in memory. It is a user secret: its characters are wiped when the PIN goes away,
// and it is move-only so no stray copy stays behind. It has no stream output on purpose: a PIN is
// never logged or printed.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "platform/store/data_protection.h"

namespace orlavo {

class SimPin {
  public:
    SimPin() = default;
    explicit SimPin(std::u16string_view text);
    // The PIN stored as UTF-16LE bytes; a final odd byte is not a character and is dropped.
    static SimPin fromUtf16Bytes(std::span<const std::uint8_t> bytes);

    SimPin(SimPin&& other) noexcept;
    SimPin& operator=(SimPin&& other) noexcept;
    SimPin(const SimPin&) = delete;
    SimPin& operator=(const SimPin&) = delete;
    ~SimPin();

    std::u16string_view view() const { return {chars_.get(), size_}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // The characters as UTF-16LE bytes without terminator, the form that is sealed.
    ce::SecretBytes utf16Bytes() const;

  private:
    void wipe() noexcept;

    // Allocated once at its final size, so no reallocation leaves a copy in freed memory.
    std::unique_ptr<char16_t[]> chars_;
    std::size_t size_ = 0;
};

}  // namespace orlavo
