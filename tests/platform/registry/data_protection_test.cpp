/*
 * Tests sealing secrets with the per-device key. seal adds 40 bytes and a fresh nonce. unseal
 * refuses any changed, cut or lengthened data and data sealed under another device's key. Both
 * refuse a key file that is missing, a symlink, the wrong size, or open to group or others. The
 * last test stores a sealed PIN through the registry, then scans every device file for the PIN in
 * plain form.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "device_fixture.h"
#include "platform/store/data_protection.h"
#include "platform/store/registry.h"

namespace orlavo::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes each UTF-16 unit low byte first, so u"1" becomes 0x31 0x00.
Bytes utf16Bytes(std::u16string_view text) {
    Bytes bytes;
    for (const char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

Bytes unsealed(const ce::DeviceRoot& root, const Bytes& sealed) {
    const auto secret = ce::unseal(root, sealed);
    if (!secret) return {0xDE, 0xAD};  // a marker no test secret equals
    return Bytes(secret->bytes().begin(), secret->bytes().end());
}

using DataProtectionTest = DeviceTest;

TEST_F(DataProtectionTest, SealedBytesUnsealToTheSecret) {
    Bytes large(1000);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7);
    // The empty secret checks that zero bytes still seal to the full 40-byte overhead and unseal
    // back to nothing.
    for (const Bytes& secret : {Bytes{}, utf16Bytes(u"1234"), large}) {
        const auto sealed = ce::seal(root, secret);
        ASSERT_TRUE(sealed);
        EXPECT_EQ(sealed->size(), secret.size() + 40);
        EXPECT_EQ(unsealed(root, *sealed), secret);
        // A fresh nonce each time: the same secret never seals to the same bytes.
        EXPECT_NE(ce::seal(root, secret), sealed);
    }
}

TEST_F(DataProtectionTest, ChangedOrCutDataIsRefused) {
    const auto sealed = ce::seal(root, utf16Bytes(u"98765432"));
    ASSERT_TRUE(sealed);
    // The low bit of each byte is flipped in turn, overhead bytes included, and every flip must
    // make unseal fail.
    for (std::size_t i = 0; i < sealed->size(); ++i) {
        Bytes changed = *sealed;
        changed[i] ^= 0x01;
        EXPECT_FALSE(ce::unseal(root, changed)) << "byte " << i;
    }
    EXPECT_FALSE(ce::unseal(root, Bytes(sealed->begin(), sealed->end() - 1)));
    Bytes longer = *sealed;
    longer.push_back(0);
    EXPECT_FALSE(ce::unseal(root, longer));
    // 39 bytes is one short of the overhead alone, and an empty input has no room for it at all.
    EXPECT_FALSE(ce::unseal(root, Bytes(39)));
    EXPECT_FALSE(ce::unseal(root, Bytes{}));
}

TEST_F(DataProtectionTest, DataSealedOnAnotherDeviceIsRefused) {
    TempFolder otherFolder;
    const ce::DeviceRoot other(otherFolder.path());
    ASSERT_TRUE(makeDeviceRoot(other));
    const auto sealed = ce::seal(other, utf16Bytes(u"1234"));
    ASSERT_TRUE(sealed);
    EXPECT_FALSE(ce::unseal(root, *sealed));
    EXPECT_TRUE(ce::unseal(other, *sealed));
}

TEST_F(DataProtectionTest, TheKeyIsPrivateToItsOwner) {
    const auto key = root.keyPath();
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    // Only the owner's read and write bits may be set, and the key is 32 bytes long.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);

    const std::string before = readFile(key);
    // createDeviceKey fails when a key already exists and leaves its bytes as they were.
    EXPECT_FALSE(ce::createDeviceKey(root)) << "an existing key is never replaced";
    EXPECT_EQ(readFile(key), before);

    const auto sealed = ce::seal(root, utf16Bytes(u"1234"));
    ASSERT_TRUE(sealed);
    // Each mode adds a group or other bit, and seal and unseal both refuse the key under any of
    // them.
    for (const mode_t mode : {0640, 0604, 0644, 0660}) {
        ASSERT_EQ(::chmod(key.c_str(), mode), 0);
        EXPECT_FALSE(ce::seal(root, utf16Bytes(u"1234"))) << std::oct << mode;
        EXPECT_FALSE(ce::unseal(root, *sealed)) << std::oct << mode;
    }
    // Owner read-only (0400) passes: only group and other bits are refused, not a missing write
    // bit.
    ASSERT_EQ(::chmod(key.c_str(), 0400), 0);
    EXPECT_TRUE(ce::unseal(root, *sealed));
}

TEST_F(DataProtectionTest, AnUnusableKeyFileIsRefused) {
    const auto key = root.keyPath();
    const auto sealed = ce::seal(root, utf16Bytes(u"1234"));
    ASSERT_TRUE(sealed);
    const auto moved = folder.path() / "moved.key";
    std::filesystem::rename(key, moved);
    EXPECT_FALSE(ce::unseal(root, *sealed)) << "missing";

    // A symlink is refused even though its target is the valid key.
    std::filesystem::create_symlink(moved, key);
    EXPECT_FALSE(ce::unseal(root, *sealed)) << "a link";
    std::filesystem::remove(key);

    std::filesystem::copy_file(moved, key);
    // The copy gets owner-only permissions, so its length (31 bytes instead of 32) is the only
    // thing left wrong with it.
    std::filesystem::permissions(
        key, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::resize_file(key, 31);
    EXPECT_FALSE(ce::unseal(root, *sealed)) << "short";
}

TEST_F(DataProtectionTest, NoDeviceFileHoldsASealedPinInTheClear) {
    const std::u16string pin = u"73914625";
    const auto sealed = ce::seal(root, utf16Bytes(pin));
    ASSERT_TRUE(sealed);
    ASSERT_TRUE(reg().setValue(ce::RegRoot::CurrentUser, u"Software\\Mirelant\\Orlavo",
                               u"SIM DeviceP", ce::RegType::Binary, *sealed));
    const auto stored =
        reg().getValue(ce::RegRoot::CurrentUser, u"Software\\Mirelant\\Orlavo", u"SIM DeviceP");
    ASSERT_TRUE(stored);
    EXPECT_EQ(unsealed(root, stored->data), utf16Bytes(pin));

    // The PIN is searched for in both its UTF-16 byte form and its ASCII form.
    const auto wide = utf16Bytes(pin);
    const std::string utf16(wide.begin(), wide.end());
    const std::string ascii = "73914625";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.root())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const std::string content = readFile(entry.path());
        EXPECT_EQ(content.find(utf16), std::string::npos) << entry.path();
        EXPECT_EQ(content.find(ascii), std::string::npos) << entry.path();
    }
    EXPECT_GE(files, 2);  // device.db (with its WAL while open) and device.key
}

}  // namespace
}  // namespace orlavo::test
