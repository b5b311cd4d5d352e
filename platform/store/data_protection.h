// Data protection: user secrets (the SIM PIN) are kept only in sealed form. Sealing encrypts and
// authenticates bytes under a 32-byte key private to the device ("device.key" in the device root,
// mode 0600), so sealed bytes are useless on another device and any change to them is detected.
//
// Sealed form: a random 24-byte nonce followed by the authenticated ciphertext
// (libsodium crypto_secretbox: XSalsa20-Poly1305), 40 bytes longer than the secret.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/files/device_root.h"

namespace ce {

// How many bytes longer the sealed form is than its secret: a sealed value of exactly this size
// holds an empty secret, which can be told without unsealing.
inline constexpr std::size_t kSealOverhead = 40;

// Bytes of a secret: wiped when they go away. Move-only, so no stray copy stays behind.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size) : bytes_(size) {}
    SecretBytes(SecretBytes&& other) noexcept = default;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    void wipe();

    std::vector<std::uint8_t> bytes_;
};

// Writes a new random key for the device; fails when the key file exists already.
[[nodiscard]] bool createDeviceKey(const DeviceRoot& root);

// nullopt when the device key is missing, unreadable, of the wrong size or readable by group or
// others (a key anyone may read protects nothing).
std::optional<std::vector<std::uint8_t>> seal(const DeviceRoot& root,
                                              std::span<const std::uint8_t> secret);
// nullopt when the key is unusable (as above) or the data was changed or sealed under another key.
std::optional<SecretBytes> unseal(const DeviceRoot& root, std::span<const std::uint8_t> sealed);

}  // namespace ce
