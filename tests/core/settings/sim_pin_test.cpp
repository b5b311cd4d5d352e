/*
 * Checks that the SIM PIN is stored only sealed. writeSimSettings stores the unlock switch as a
 * dword and the PIN, sealed with the device key, as a binary value. readSimSettings unseals the
 * PIN with the same device root. Changed, foreign, too short or absent PIN data reads as an empty
 * PIN while the switch still reads. A missing device key keeps the PIN out of the registry, and
 * SimPin itself holds UTF-16 characters and is empty once moved from.
 */
#include "core/sim_pin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"
#include "device_fixture.h"

namespace orlavo {
namespace {

// Long and unusual enough that it cannot turn up in a file by chance.
constexpr std::u16string_view kPin = u"73914682055";

// Encodes the text the way a PIN's characters lie in memory and in the registry, low byte first,
// so the clear text can be searched for.
std::string utf16le(std::u16string_view text) {
    std::string bytes;
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

class SimPinTest : public test::DeviceTest {
  protected:
    // Reads into fresh settings each time, so nothing held before can mask the result.
    SimSettings readBack() {
        SimSettings settings;
        readSimSettings(reg(), root, settings);
        return settings;
    }

    std::optional<ce::RegValue> storedPin() { return getRegistryValue(reg(), kSimPinSetting); }
};

TEST_F(SimPinTest, PinRoundTripsSealed) {
    // The empty PIN is still sealed, so its stored data must also be longer than 0 bytes.
    for (const std::u16string_view pin : {kPin, std::u16string_view(u"1"), std::u16string_view()}) {
        SCOPED_TRACE(pin.size());
        ASSERT_TRUE(writeSimSettings(reg(), root, SimSettings{1, SimPin(pin)}));
        EXPECT_EQ(getRegistryDword(reg(), kSimUnlockSetting), 1u);

        // Sealed: a binary value longer than the PIN's characters, which it does not contain.
        const auto stored = storedPin();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, ce::RegType::Binary);
        // The sealed data is larger than the PIN's own bytes: more than 22 bytes for the 11
        // characters of kPin.
        EXPECT_GT(stored->data.size(), pin.size() * 2);
        const std::string raw(stored->data.begin(), stored->data.end());
        if (!pin.empty()) {
            EXPECT_EQ(raw.find(utf16le(pin)), std::string::npos);
        }

        const SimSettings back = readBack();
        EXPECT_EQ(back.unlock, 1u);
        // Compared with EXPECT_TRUE so that a failure message never prints the PIN.
        EXPECT_TRUE(back.pin.view() == pin);  // compared, never printed
    }
}

TEST_F(SimPinTest, NoFileOfTheDeviceHoldsThePinInTheClear) {
    ASSERT_TRUE(writeSimSettings(reg(), root, SimSettings{1, SimPin(kPin)}));
    ASSERT_TRUE(readBack().pin.view() == kPin);
    ASSERT_TRUE(writeSimSettings(reg(), root, SimSettings{0, SimPin(kPin)}));

    std::string utf8;
    // The PIN is ASCII digits, so narrowing each character gives its UTF-8 form.
    for (const char16_t c : kPin) utf8 += static_cast<char>(c);
    const std::string forms[] = {utf16le(kPin), utf8};
    int files = 0;
    // Scans everything below the device root, including the registry's database and the key file.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.root())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const std::string bytes = test::readFile(entry.path());
        for (const auto& form : forms) {
            EXPECT_EQ(bytes.find(form), std::string::npos) << entry.path();
        }
    }
    EXPECT_GE(files, 2);  // device.db (with its journal files) and device.key at least
}

TEST_F(SimPinTest, PinThatCannotBeUnsealedReadsEmpty) {
    ASSERT_TRUE(writeSimSettings(reg(), root, SimSettings{1, SimPin(kPin)}));
    auto sealed = storedPin();
    ASSERT_TRUE(sealed);

    // Changed bytes.
    auto changed = sealed->data;
    // Flipping the low bit of the last byte must make unsealing fail.
    changed.back() ^= 0x01;
    ASSERT_TRUE(setRegistryValue(reg(), kSimPinSetting, ce::RegType::Binary, changed));
    SimSettings settings;
    settings.pin = SimPin(u"1234");  // whatever was held before is dropped
    readSimSettings(reg(), root, settings);
    EXPECT_EQ(settings.unlock, 1u);
    // The held "1234" is replaced by an empty PIN, while the switch still reads as 1.
    EXPECT_TRUE(settings.pin.empty());

    // Sealed on another device.
    test::TempFolder otherFolder;
    const ce::DeviceRoot other(otherFolder.path());
    ASSERT_TRUE(test::makeDeviceRoot(other));
    // Sealed with another device's key, which this device cannot unseal.
    const auto foreign = ce::seal(other, SimPin(kPin).utf16Bytes().bytes());
    ASSERT_TRUE(foreign);
    ASSERT_TRUE(setRegistryValue(reg(), kSimPinSetting, ce::RegType::Binary, *foreign));
    EXPECT_TRUE(readBack().pin.empty());

    // Too short to be sealed at all, and absent.
    ASSERT_TRUE(setRegistryValue(reg(), kSimPinSetting, ce::RegType::Binary,
                                 std::vector<std::uint8_t>{1, 2}));
    EXPECT_TRUE(readBack().pin.empty());
    ASSERT_TRUE(
        reg().deleteValue(ce::RegRoot::CurrentUser, u"Software\\Mirelant\\Orlavo", u"SIM DeviceP"));
    EXPECT_TRUE(readBack().pin.empty());
    EXPECT_EQ(readBack().unlock, 1u);
}

TEST_F(SimPinTest, WithoutDeviceKeyNothingOfThePinIsStored) {
    std::filesystem::remove(root.keyPath());
    // Without the key file the write fails, but the switch was stored and no PIN value was
    // written.
    EXPECT_FALSE(writeSimSettings(reg(), root, SimSettings{1, SimPin(kPin)}));
    EXPECT_EQ(getRegistryDword(reg(), kSimUnlockSetting), 1u);
    EXPECT_FALSE(storedPin());
}

TEST(SimPin, HoldsUtf16CharactersAndMovesAway) {
    // The seven bytes give the characters '1', '2' and 0x1234, low byte first; the seventh byte
    // has no partner and is dropped.
    const std::vector<std::uint8_t> bytes{'1', 0, '2', 0, 0x34, 0x12, 0x7F};  // odd byte dropped
    SimPin pin = SimPin::fromUtf16Bytes(bytes);
    EXPECT_TRUE(pin.view() == u"12\u1234");
    const auto back = pin.utf16Bytes();
    // Converting back gives the first six bytes only.
    EXPECT_EQ(std::vector<std::uint8_t>(back.bytes().begin(), back.bytes().end()),
              std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1));

    SimPin moved = std::move(pin);
    // The moved-from PIN is empty and the moved-to PIN has the 3 characters.
    EXPECT_TRUE(pin.empty());  // NOLINT(bugprone-use-after-move): moved-from state is defined
    EXPECT_EQ(moved.size(), 3u);
    moved = SimPin(u"9");
    EXPECT_TRUE(moved.view() == u"9");
}

}  // namespace
}  // namespace orlavo
