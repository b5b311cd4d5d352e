/*
 * Checks the registry helpers that take one path string. A path has the form
 * "ROOT_NAME\\key\\...\\value": the last segment is the value name, and the segments between the
 * root and it form the key path. Writes create any missing keys, and reads return nullopt or false
 * without changing the caller's data. Paths with an unknown root, the wrong case, no separator or
 * too many characters are refused before any registry access. A fault value under LocalMachine
 * makes the next N writes fail, which drives the tests of the one-shot and retrying writes.
 */
#include "core/registry_access.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/registry_path.h"
#include "device_fixture.h"
#include "platform/base/text.h"

namespace orlavo {
namespace {

using ce::RegRoot;
using ce::RegType;

class RegistryAccessTest : public test::DeviceTest {
  protected:
    // Stores how many of the coming registry writes fail; PlainWriteTriesOnce shows that a count
    // of 1 fails exactly the next write.
    void setWriteFailures(std::uint32_t count) {
        ASSERT_TRUE(reg().setDword(RegRoot::LocalMachine, ce::kRegFaultsKey,
                                   ce::kRegWriteFailuresValue, count));
    }
    // Reads how many injected failures are still pending.
    std::optional<std::uint32_t> writeFailuresLeft() {
        return reg().getDword(RegRoot::LocalMachine, ce::kRegFaultsKey, ce::kRegWriteFailuresValue);
    }
};

TEST_F(RegistryAccessTest, PathAddressesValueInKeyOfItsRoot) {
    struct Case {
        std::u16string path;
        RegRoot root;
        std::u16string keyPath;
        std::u16string name;
    };
    const std::vector<Case> cases = {
        {u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\SMS Method", RegRoot::CurrentUser,
         u"Software\\Mirelant\\Orlavo", u"SMS Method"},
        {u"HKEY_LOCAL_MACHINE\\System\\State\\Phone\\Status", RegRoot::LocalMachine,
         u"System\\State\\Phone", u"Status"},
        {u"HKEY_CLASSES_ROOT\\.wav\\Content Type", RegRoot::ClassesRoot, u".wav", u"Content Type"},
        {u"HKEY_USERS\\Default\\Value", RegRoot::Users, u"Default", u"Value"},
        // Short form: the value lives directly under the root key.
        {u"HKEY_CURRENT_USER\\Top Value", RegRoot::CurrentUser, u"", u"Top Value"},
    };
    // Each case stores a different number, so a value left by an earlier case cannot pass.
    std::uint32_t number = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(ce::toUtf8(c.path));
        ASSERT_TRUE(setRegistryDword(reg(), c.path, number));
        EXPECT_EQ(reg().getDword(c.root, c.keyPath, c.name), number);
        EXPECT_EQ(getRegistryDword(reg(), c.path), number);

        // With create false only an existing key is opened; it was just made by the write above.
        auto opened = openRegistryPath(reg(), c.path, /*create=*/false);
        ASSERT_TRUE(opened);
        EXPECT_EQ(ce::toUtf8(opened->valueName), ce::toUtf8(c.name));
        const auto value = opened->key.getValue(opened->valueName);
        ASSERT_TRUE(value);
        EXPECT_EQ(ce::dwordFromValue(*value), number);
        ++number;
    }
    // The short form's value is not under some key of the root.
    EXPECT_EQ(reg().subkeyCount(RegRoot::CurrentUser, u""), 1u);  // "Software" only
}

TEST_F(RegistryAccessTest, WritingCreatesTheWholeMissingKeyPath) {
    const std::u16string path = u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\Notify";
    // Without the create flag, a missing key makes both the open and the read fail.
    EXPECT_FALSE(openRegistryPath(reg(), path, /*create=*/false));
    EXPECT_EQ(getRegistryDword(reg(), path), std::nullopt);

    ASSERT_TRUE(setRegistryDword(reg(), path, 1));
    // The whole chain Software\\Mirelant\\Orlavo was created, and "Notify" became a value rather
    // than a key.
    EXPECT_EQ(reg().subkeys(RegRoot::CurrentUser, u"Software\\Mirelant"),
              std::vector<std::u16string>{u"Orlavo"});
    EXPECT_EQ(getRegistryDword(reg(), path), 1u);

    // Opening with the create flag makes the key without a value.
    auto created = openRegistryPath(reg(), u"HKEY_CURRENT_USER\\Software\\New\\Deeper\\X", true);
    ASSERT_TRUE(created);
    EXPECT_FALSE(created->key.getValue(u"X"));
    EXPECT_TRUE(reg().openKey(RegRoot::CurrentUser, u"Software\\New\\Deeper"));
}

TEST_F(RegistryAccessTest, RefusedPathsNeverTouchTheRegistry) {
    // Root names must match exactly, including case. The last path is over kMaxRegistryPathChars
    // because the prefix comes on top of the run of 'v's.
    const std::array<std::u16string, 6> refused = {
        u"hkey_current_user\\Software\\Mirelant\\Orlavo\\Notify",  // root in lower case
        u"HKEY_Current_User\\Software\\Notify",
        u"HKCU\\Software\\Notify",  // unknown root
        u"HKEY_CURRENT_USER",       // no "\" after the root
        u"Software\\Mirelant\\Orlavo\\Notify",
        u"HKEY_CURRENT_USER\\Software\\" + std::u16string(kMaxRegistryPathChars, u'v'),
    };
    // A pending write failure stays pending as long as no write reaches the registry.
    setWriteFailures(1);
    int pauses = 0;
    // Counts the retry pauses, which must stay 0 because refused paths fail before any first
    // attempt.
    const RetryPause countPause = [&](std::chrono::milliseconds) { ++pauses; };
    const auto dword = ce::dwordBytes(1);
    for (const auto& path : refused) {
        SCOPED_TRACE(ce::toUtf8(path));
        EXPECT_FALSE(setRegistryValue(reg(), path, RegType::Dword, dword));
        EXPECT_FALSE(setRegistryValueWithRetry(reg(), path, RegType::Dword, dword, countPause));
        EXPECT_FALSE(setRegistryDword(reg(), path, 1, RegistryWrite::WithRetry));
        EXPECT_FALSE(openRegistryPath(reg(), path, /*create=*/true));
        EXPECT_FALSE(getRegistryValue(reg(), path));
    }
    EXPECT_EQ(pauses, 0);
    // The failure is still pending, so no refused call reached a registry write.
    EXPECT_EQ(writeFailuresLeft(), 1u);
    // No keys were made under any other root. LocalMachine is left out because it holds the fault
    // key.
    for (const auto root : {RegRoot::CurrentUser, RegRoot::Users, RegRoot::ClassesRoot}) {
        EXPECT_EQ(reg().subkeyCount(root, u""), 0u);
    }
}

TEST_F(RegistryAccessTest, FailedGetLeavesTheCallersBuffer) {
    const std::u16string path = u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\Blob";
    std::array<std::uint8_t, 4> data{0xAA, 0xBB, 0xCC, 0xDD};
    const auto untouched = data;
    // The out-of-range type and the size of 4 act as markers, so any write to these outputs on
    // failure would show.
    auto type = static_cast<RegType>(99);
    std::uint32_t size = 4;

    // Missing key, then missing value: nothing is touched.
    EXPECT_FALSE(getRegistryValue(reg(), path, type, data, size));
    ASSERT_TRUE(setRegistryDword(reg(), u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\X", 7));
    EXPECT_FALSE(getRegistryValue(reg(), path, type, data, size));
    EXPECT_FALSE(getRegistryValue(reg(), u"hkey_current_user\\Software\\X", type, data, size));
    EXPECT_EQ(data, untouched);
    EXPECT_EQ(type, static_cast<RegType>(99));
    EXPECT_EQ(size, 4u);

    // Too large for the buffer: the type and the size needed are told, the data is not copied.
    const std::vector<std::uint8_t> six{1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(setRegistryValue(reg(), path, RegType::Binary, six));
    // The 6-byte value does not fit the 4 bytes given. The call fails but reports the type and the
    // needed size of 6 while leaving the data alone, so a caller can retry with a larger buffer as
    // below.
    EXPECT_FALSE(getRegistryValue(reg(), path, type, data, size));
    EXPECT_EQ(data, untouched);
    EXPECT_EQ(type, RegType::Binary);
    EXPECT_EQ(size, 6u);

    std::array<std::uint8_t, 8> large{};
    ASSERT_TRUE(getRegistryValue(reg(), path, type, large, size));
    // After the successful call, size holds the 6 bytes actually stored.
    EXPECT_EQ(size, 6u);
    EXPECT_EQ((std::vector<std::uint8_t>(large.begin(), large.begin() + 6)), six);
}

TEST_F(RegistryAccessTest, TypedGetKeepsDefaultForOtherTypesAndSizes) {
    const std::u16string path = u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\Notify";
    ASSERT_TRUE(setRegistryString(reg(), path, u"1"));
    EXPECT_EQ(reg().getString(RegRoot::CurrentUser, u"Software\\Mirelant\\Orlavo", u"Notify"),
              u"1");
    // The string is stored as UTF-16: "1" plus its terminator is 2 characters of 2 bytes, 4 bytes
    // in all.
    EXPECT_EQ(getRegistryValue(reg(), path)->data.size(), 4u);  // "1" and its terminator
    // The typed read needs a Dword value of exactly 4 bytes: both a string and a 2-byte Dword give
    // nullopt.
    EXPECT_EQ(getRegistryDword(reg(), path), std::nullopt);
    const std::vector<std::uint8_t> two{1, 0};
    ASSERT_TRUE(setRegistryValue(reg(), path, RegType::Dword, two));
    EXPECT_EQ(getRegistryDword(reg(), path), std::nullopt);
}

TEST_F(RegistryAccessTest, RetryGivesUpAfterFiveFailedAttempts) {
    struct Case {
        std::uint32_t failures;
        bool stored;
        int pauses;
    };
    // With F injected failures, the first min(F, 5) attempts fail and each is followed by a 500 ms
    // pause. F = 4 stores on the fifth attempt after 4 pauses; F = 5 and above gives up after 5
    // attempts and 5 pauses.
    const std::vector<Case> cases = {
        {0, true, 0},  {1, true, 1},           {4, true, 4},
        {5, false, 5}, {0xFFFFFFFF, false, 5},  // every write fails
    };
    const std::u16string path = u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\Sort";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        (void)reg().deleteKey(RegRoot::CurrentUser, u"Software");
        setWriteFailures(c.failures);
        std::vector<std::chrono::milliseconds> pauses;
        const bool ok = setRegistryValueWithRetry(
            reg(), path, RegType::Dword, ce::dwordBytes(2),
            [&](std::chrono::milliseconds pause) { pauses.push_back(pause); });
        EXPECT_EQ(ok, c.stored);
        EXPECT_EQ(pauses.size(), static_cast<std::size_t>(c.pauses));
        for (const auto pause : pauses) EXPECT_EQ(pause, std::chrono::milliseconds(500));
        EXPECT_EQ(getRegistryDword(reg(), path),
                  c.stored ? std::optional<std::uint32_t>(2) : std::nullopt);
        // Clears failures left over from the huge count before the next case's deleteKey runs.
        setWriteFailures(0);
    }
}

TEST_F(RegistryAccessTest, PlainWriteTriesOnce) {
    const std::u16string path = u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\Auto Restart";
    setWriteFailures(1);
    // The one-shot write uses up the single failure without retrying, so the next write goes
    // through.
    EXPECT_FALSE(setRegistryDword(reg(), path, 1));
    EXPECT_TRUE(setRegistryDword(reg(), path, 1));
    EXPECT_EQ(getRegistryDword(reg(), path), 1u);
}

}  // namespace
}  // namespace orlavo
