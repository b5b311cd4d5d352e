// Shared by every fuzz target: the entry point's declaration, a check that stops the run with a
// message (libFuzzer saves the input that tripped it), and the ways a target reads its input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace orlavo::fuzz {

[[noreturn]] inline void checkFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

// Like assert, but also in release builds: a fuzz target's checks are the point of the run.
#define FUZZ_CHECK(condition)                                                          \
    do {                                                                               \
        if (!(condition)) ::orlavo::fuzz::checkFailed(#condition, __FILE__, __LINE__); \
    } while (0)

// The input as UTF-16LE code units, as the product's files and command lines hold text; a final
// odd byte is dropped.
inline std::u16string utf16Units(std::span<const std::uint8_t> bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return text;
}

inline std::string_view asChars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace orlavo::fuzz
