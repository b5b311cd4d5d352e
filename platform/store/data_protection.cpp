/*
 * Seals and unseals secrets with libsodium's secretbox under a key file kept in the device root.
 * createDeviceKey must have written that key before seal or unseal can succeed. Each call reads
 * the key again through loadKey, which accepts only a regular, non-symlinked file of exactly 32
 * bytes that group and others cannot access. Keys and unsealed secrets are held in SecretBytes,
 * whose buffer is zeroed when it is destroyed or overwritten by a move.
 */
#include "platform/store/data_protection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/fd_io.h"
#include "platform/base/unique_fd.h"

namespace ce {

namespace {

constexpr std::size_t kKeySize = crypto_secretbox_KEYBYTES;
constexpr std::size_t kNonceSize = crypto_secretbox_NONCEBYTES;
constexpr std::size_t kMacSize = crypto_secretbox_MACBYTES;
// Ties the header's constant to libsodium's sizes, so the sealed length stays the secret's length
// plus 40.
static_assert(kNonceSize + kMacSize == kSealOverhead);

static_assert(kKeySize == 32);

bool sodiumReady() {
    // sodium_init is safe to call from several threads and returns 1 once already done.
    return sodium_init() >= 0;
}

std::optional<SecretBytes> loadKey(const DeviceRoot& root) {
    UniqueFd fd(::open(root.keyPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) return std::nullopt;
    struct stat st {};
    // The checks run on the open descriptor, so the file that passes them is the one read.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0 ||
        st.st_size != static_cast<off_t>(kKeySize)) {
        return std::nullopt;
    }
    SecretBytes key(kKeySize);
    if (!readExactly(fd.get(), key.data(), key.size())) return std::nullopt;
    return key;
}

}  // namespace

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        // The old secret is zeroed before its buffer is replaced.
        wipe();
        bytes_ = std::move(other.bytes_);
    }
    return *this;
}

SecretBytes::~SecretBytes() {
    wipe();
}

void SecretBytes::wipe() {
    if (!bytes_.empty()) sodium_memzero(bytes_.data(), bytes_.size());
}

bool createDeviceKey(const DeviceRoot& root) {
    if (!sodiumReady()) return false;
    const auto path = root.keyPath();
    // O_EXCL makes this fail rather than overwrite an existing key.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) return false;
    SecretBytes key(kKeySize);
    crypto_secretbox_keygen(key.data());
    // fchmod as well: the mode given to open is only an upper bound under the umask, and a
    // half-written key must not be left behind for later use.
    if (::fchmod(fd.get(), 0600) != 0 || !writeAll(fd.get(), key.data(), key.size()) ||
        ::fsync(fd.get()) != 0 || !fd.close()) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> seal(const DeviceRoot& root,
                                              std::span<const std::uint8_t> secret) {
    if (!sodiumReady()) return std::nullopt;
    const auto key = loadKey(root);
    if (!key) return std::nullopt;
    // Layout: nonce, then MAC and ciphertext; a 4-byte PIN seals to 44 bytes.
    std::vector<std::uint8_t> sealed(kNonceSize + kMacSize + secret.size());
    randombytes_buf(sealed.data(), kNonceSize);
    if (crypto_secretbox_easy(sealed.data() + kNonceSize, secret.data(), secret.size(),
                              sealed.data(), key->data()) != 0) {
        return std::nullopt;
    }
    return sealed;
}

std::optional<SecretBytes> unseal(const DeviceRoot& root, std::span<const std::uint8_t> sealed) {
    if (sealed.size() < kNonceSize + kMacSize || !sodiumReady()) return std::nullopt;
    const auto key = loadKey(root);
    if (!key) return std::nullopt;
    SecretBytes secret(sealed.size() - kNonceSize - kMacSize);
    // The length passed includes the MAC: for 44 sealed bytes, 20 follow the nonce and 4 secret
    // bytes result.
    if (crypto_secretbox_open_easy(secret.data(), sealed.data() + kNonceSize,
                                   sealed.size() - kNonceSize, sealed.data(), key->data()) != 0) {
        return std::nullopt;
    }
    return secret;
}

}  // namespace ce
