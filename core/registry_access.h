// Registry access by path string: every setting of the product and every platform value the
// programs change is named by one string of root, key path and value name (registry_path.h),
// "HKEY_CURRENT_USER\Software\Mirelant\Orlavo\SMS Method".
//
// A path that does not parse (unknown or lower-case root, no "\" after the root, too long) fails
// every call before the registry is touched.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/store/registry.h"

namespace orlavo {

// An open key and the name of the value the path addresses in it.
struct RegistryPathKey {
    ce::RegKey key;
    std::u16string valueName;
};

// Opens the key of a path; with `create` every missing key of the key path is created. In the
// short form "ROOT\Value" the root key itself is returned.
std::optional<RegistryPathKey> openRegistryPath(ce::Registry& registry, std::u16string_view path,
                                                bool create);

// Reads a value into the caller's buffer without creating its key. On success `type` is the
// value's type, its bytes are at the front of `data` and `size` is their count. On failure the
// buffer is left as it was, so callers put their defaults in before the call:
// - bad path, missing key or value: neither `type`, `data` nor `size` is touched;
// - a value larger than `data`: `type` and `size` (the size needed) are set, `data` is untouched.
[[nodiscard]] bool getRegistryValue(ce::Registry& registry, std::u16string_view path,
                                    ce::RegType& type, std::span<std::uint8_t> data,
                                    std::uint32_t& size);

// The whole value, whatever its size; nullopt for a bad path or a missing key or value.
std::optional<ce::RegValue> getRegistryValue(ce::Registry& registry, std::u16string_view path);

// Writes a value, creating its key path when missing.
[[nodiscard]] bool setRegistryValue(ce::Registry& registry, std::u16string_view path,
                                    ce::RegType type, std::span<const std::uint8_t> data);

inline constexpr int kRegistryWriteAttempts = 5;
inline constexpr std::chrono::milliseconds kRegistryRetryPause{500};

// How the retrying writer waits between attempts; tests hand in one that does not sleep.
using RetryPause = std::function<void(std::chrono::milliseconds)>;
void sleepRetryPause(std::chrono::milliseconds pause);

// Up to kRegistryWriteAttempts plain writes, pausing kRegistryRetryPause after each failed one.
// The editor writes its settings this way, since another program may hold the registry briefly.
// A path that does not parse fails at once, without attempts or pauses.
[[nodiscard]] bool setRegistryValueWithRetry(ce::Registry& registry, std::u16string_view path,
                                             ce::RegType type, std::span<const std::uint8_t> data,
                                             const RetryPause& pause = sleepRetryPause);

// The editor writes with retry, the runner plainly.
enum class RegistryWrite { Plain, WithRetry };

// A REG_DWORD of 4 bytes; nullopt when absent or of another type or size, so the caller keeps its
// default.
std::optional<std::uint32_t> getRegistryDword(ce::Registry& registry, std::u16string_view path);
[[nodiscard]] bool setRegistryDword(ce::Registry& registry, std::u16string_view path,
                                    std::uint32_t value, RegistryWrite mode = RegistryWrite::Plain);
// A REG_SZ written with its terminator (2 x (length + 1) bytes).
[[nodiscard]] bool setRegistryString(ce::Registry& registry, std::u16string_view path,
                                     std::u16string_view text,
                                     RegistryWrite mode = RegistryWrite::Plain);

}  // namespace orlavo
