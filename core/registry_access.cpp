/*
 * Splits each path string with parseRegistryPath, maps its root onto the platform's ce::RegRoot
 * and hands root, key path and value name to ce::Registry to open a key, read a value or write
 * one. The DWORD and string helpers build on the raw readers and writers. They send their writes
 * through a local dispatcher that picks a single write or the retrying writer by RegistryWrite.
 * The retrying writer calls the plain writer on each attempt, so the path is parsed again every
 * time.
 */
#include "core/registry_access.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "core/registry_path.h"

namespace orlavo {
namespace {

// CurrentUser leaves the switch and reaches the final return, as does any value outside the four
// cases listed.
ce::RegRoot platformRoot(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::LocalMachine:
            return ce::RegRoot::LocalMachine;
        case RegistryRoot::ClassesRoot:
            return ce::RegRoot::ClassesRoot;
        case RegistryRoot::Users:
            return ce::RegRoot::Users;
        case RegistryRoot::CurrentUser:
            break;
    }
    return ce::RegRoot::CurrentUser;
}

// With WithRetry the default pause sleeps, so a write that keeps failing blocks the calling thread
// for 5 x 500 ms = 2.5 s.
bool write(ce::Registry& registry, std::u16string_view path, ce::RegType type,
           std::span<const std::uint8_t> data, RegistryWrite mode) {
    return mode == RegistryWrite::WithRetry ? setRegistryValueWithRetry(registry, path, type, data)
                                            : setRegistryValue(registry, path, type, data);
}

}  // namespace

std::optional<RegistryPathKey> openRegistryPath(ce::Registry& registry, std::u16string_view path,
                                                bool create) {
    auto parsed = parseRegistryPath(path);
    if (!parsed) return std::nullopt;
    auto key = registry.openKey(platformRoot(parsed->root), parsed->keyPath, create);
    if (!key) return std::nullopt;
    return RegistryPathKey{std::move(*key), std::move(parsed->valueName)};
}

bool getRegistryValue(ce::Registry& registry, std::u16string_view path, ce::RegType& type,
                      std::span<std::uint8_t> data, std::uint32_t& size) {
    const auto value = getRegistryValue(registry, path);
    if (!value) return false;
    type = value->type;
    // Size is set before the capacity check so that a short buffer learns the size it needs: a
    // 6-byte value read into a 4-byte span sets type and size 6, returns false and copies nothing.
    size = static_cast<std::uint32_t>(value->data.size());
    if (value->data.size() > data.size()) return false;
    // Bytes of data past size keep their old contents.
    std::copy(value->data.begin(), value->data.end(), data.begin());
    return true;
}

std::optional<ce::RegValue> getRegistryValue(ce::Registry& registry, std::u16string_view path) {
    const auto parsed = parseRegistryPath(path);
    if (!parsed) return std::nullopt;
    return registry.getValue(platformRoot(parsed->root), parsed->keyPath, parsed->valueName);
}

bool setRegistryValue(ce::Registry& registry, std::u16string_view path, ce::RegType type,
                      std::span<const std::uint8_t> data) {
    const auto parsed = parseRegistryPath(path);
    if (!parsed) return false;
    return registry.setValue(platformRoot(parsed->root), parsed->keyPath, parsed->valueName, type,
                             data, /*createKey=*/true);
}

void sleepRetryPause(std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
}

bool setRegistryValueWithRetry(ce::Registry& registry, std::u16string_view path, ce::RegType type,
                               std::span<const std::uint8_t> data, const RetryPause& pause) {
    // A path that does not parse fails every attempt alike; waiting would change nothing.
    if (!parseRegistryPath(path)) return false;
    for (int attempt = 0; attempt < kRegistryWriteAttempts; ++attempt) {
        if (setRegistryValue(registry, path, type, data)) return true;
        // The pause also follows the last failed attempt, so five failures make five calls to
        // pause; an empty pause function skips waiting.
        if (pause) pause(kRegistryRetryPause);
    }
    return false;
}

std::optional<std::uint32_t> getRegistryDword(ce::Registry& registry, std::u16string_view path) {
    const auto value = getRegistryValue(registry, path);
    return value ? ce::dwordFromValue(*value) : std::nullopt;
}

bool setRegistryDword(ce::Registry& registry, std::u16string_view path, std::uint32_t value,
                      RegistryWrite mode) {
    return write(registry, path, ce::RegType::Dword, ce::dwordBytes(value), mode);
}

bool setRegistryString(ce::Registry& registry, std::u16string_view path, std::u16string_view text,
                       RegistryWrite mode) {
    return write(registry, path, ce::RegType::Sz, ce::stringBytes(text), mode);
}

}  // namespace orlavo
