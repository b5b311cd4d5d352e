/*
 * Exercises the device registry through the DeviceTest fixture's reg(), one behaviour per test.
 * Names of keys and values match without case but keep the spelling they were first written with,
 * and the roots form separate trees. Paths split on backslashes, skip empty parts, and are created
 * on write unless the caller passes false. Values keep their type and bytes exactly, while the
 * typed helpers refuse other types and sizes. Key handles stop working once their key is deleted,
 * and a fault value under LocalMachine makes the next writes fail.
 */
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "platform/store/registry.h"

namespace orlavo::test {
namespace {

using ce::RegRoot;
using ce::RegType;
using ce::RegValue;
using Bytes = std::vector<std::uint8_t>;

constexpr RegRoot kCU = RegRoot::CurrentUser;
constexpr RegRoot kLM = RegRoot::LocalMachine;

using RegistryTest = DeviceTest;

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
    // The first write fixes the spellings "Software", "Mirelant", "Orlavo" and "SMS Method"; later
    // lookups in any case find them.
    ASSERT_TRUE(reg().setDword(kCU, u"Software\\Mirelant\\Orlavo", u"SMS Method", 2));
    EXPECT_EQ(reg().getDword(kCU, u"SOFTWARE\\mirelant\\ORLAVO", u"sms method"), 2u);

    // Writing under another spelling changes the value, not the names.
    ASSERT_TRUE(reg().setDword(kCU, u"software\\MIRELANT\\orlavo", u"SMS METHOD", 1));
    EXPECT_EQ(reg().getDword(kCU, u"Software\\Mirelant\\Orlavo", u"SMS Method"), 1u);
    // Enumeration returns the stored spelling, not the upper-case one used in the second write.
    EXPECT_EQ(reg().subkeys(kCU, u""), (std::vector<std::u16string>{u"Software"}));
    EXPECT_EQ(reg().subkeys(kCU, u"software"), (std::vector<std::u16string>{u"Mirelant"}));
    auto key = reg().openKey(kCU, u"Software\\Mirelant\\Orlavo");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->valueNames(), (std::vector<std::u16string>{u"SMS Method"}));

    // Latin-1 letters fold too; other names stay apart.
    ASSERT_TRUE(reg().setDword(kCU, u"Ändern", u"Größe", 7));
    // Folding works letter by letter, so "ß" is not matched by the two letters "SS"; "Ä" and "Ö"
    // do fold to their lower-case forms.
    EXPECT_EQ(reg().getDword(kCU, u"äNDERN", u"GRÖSSE"), std::nullopt);
    EXPECT_EQ(reg().getDword(kCU, u"äNDERN", u"GRößE"), 7u);
}

TEST_F(RegistryTest, RootsAreSeparateTrees) {
    ASSERT_TRUE(reg().setDword(kLM, u"System\\State\\Phone", u"Status", 1));
    EXPECT_EQ(reg().getDword(kCU, u"System\\State\\Phone", u"Status"), std::nullopt);
    EXPECT_EQ(reg().getDword(RegRoot::Users, u"System\\State\\Phone", u"Status"), std::nullopt);
    EXPECT_EQ(reg().getDword(kLM, u"System\\State\\Phone", u"Status"), 1u);
}

TEST_F(RegistryTest, SettingAValueCreatesTheKeyPathOnlyWhenAsked) {
    const Bytes one = ce::dwordBytes(1);
    EXPECT_FALSE(reg().openKey(kCU, u"A\\B\\C"));
    // Passing false as the last argument forbids creating missing keys, so this write fails
    // because "A\B\C" does not exist.
    EXPECT_FALSE(reg().setValue(kCU, u"A\\B\\C", u"V", RegType::Dword, one, false));
    EXPECT_FALSE(reg().openKey(kCU, u"A"));  // a refused write leaves nothing behind

    // Without the last argument the whole path A, A\B and A\B\C is created before the value is
    // stored.
    ASSERT_TRUE(reg().setValue(kCU, u"A\\B\\C", u"V", RegType::Dword, one));
    EXPECT_TRUE(reg().openKey(kCU, u"A"));
    EXPECT_TRUE(reg().openKey(kCU, u"A\\B"));
    // Once the path exists, a write that may not create keys succeeds.
    EXPECT_TRUE(reg().setValue(kCU, u"A\\B\\C", u"W", RegType::Dword, one, false));

    // With true as its third argument, openKey creates the key it names.
    ASSERT_TRUE(reg().openKey(kCU, u"X\\Y", true));
    EXPECT_TRUE(reg().openKey(kCU, u"X\\Y"));
}

TEST_F(RegistryTest, EmptyPathComponentsAreSkippedAndTheEmptyPathIsTheRoot) {
    // The leading, trailing and doubled backslashes are skipped, so both spellings reach the same
    // key.
    ASSERT_TRUE(reg().setDword(kCU, u"\\Software\\Mirelant\\Quillon2\\", u"N", 3));
    EXPECT_EQ(reg().getDword(kCU, u"Software\\\\Mirelant\\Quillon2", u"N"), 3u);

    // An empty path names the root key itself, which can hold values; "\" names the same root.
    ASSERT_TRUE(reg().setDword(kCU, u"", u"AtRoot", 4));
    EXPECT_EQ(reg().getDword(kCU, u"\\", u"AtRoot"), 4u);
    // The value at the CurrentUser root is not visible at the LocalMachine root.
    EXPECT_EQ(reg().getDword(kLM, u"", u"AtRoot"), std::nullopt);
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndExactBytes) {
    const std::vector<RegValue> cases = {
        {RegType::Dword, {0x78, 0x56, 0x34, 0x12}},
        {RegType::Sz, ce::stringBytes(u"\\Program Files\\Orlavo")},
        {RegType::Sz, {'A', 0, 'B', 0}},  // without terminator, as a registration path is stored
        {RegType::Binary, {}},
        {RegType::Binary, {0, 0, 0xFF, 0, 7}},
        {RegType::MultiSz, ce::multiStringBytes({u"one", u"two"})},
        {static_cast<RegType>(2), {'%', 0, 0, 0}},  // a type this platform never names
        {RegType::Dword, {1, 2, 3}},                // stored as given, even when malformed
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Every case writes the same value name, so each write replaces the previous type and
        // bytes rather than adding a value.
        ASSERT_TRUE(reg().setValue(kCU, u"Types", u"V", cases[i].type, cases[i].data));
        // The read uses a lower-case name, and the result must equal the written type and bytes,
        // including the empty, unnamed-type and malformed cases.
        EXPECT_EQ(reg().getValue(kCU, u"Types", u"v"), cases[i]);
    }
}

TEST_F(RegistryTest, TypedHelpersRefuseOtherTypesAndSizes) {
    ASSERT_TRUE(reg().setString(kCU, u"K", u"Text", u"hello"));
    // "hello" is 5 UTF-16 units plus a terminator, 2 bytes each: (5 + 1) × 2 = 12.
    EXPECT_EQ(reg().getValue(kCU, u"K", u"Text")->data.size(), 12u);  // with its terminator
    EXPECT_EQ(reg().getString(kCU, u"K", u"Text"), u"hello");
    EXPECT_EQ(reg().getDword(kCU, u"K", u"Text"), std::nullopt);

    ASSERT_TRUE(reg().setValue(kCU, u"K", u"Raw", RegType::Binary, Bytes{1, 0, 0, 0}));
    // Four bytes are not enough for getDword: the stored type must be Dword as well.
    EXPECT_EQ(reg().getDword(kCU, u"K", u"Raw"), std::nullopt);
    EXPECT_EQ(reg().getString(kCU, u"K", u"Raw"), std::nullopt);

    ASSERT_TRUE(reg().setValue(kCU, u"K", u"Short", RegType::Dword, Bytes{1, 0}));
    // A Dword value that holds only 2 bytes is refused by getDword.
    EXPECT_EQ(reg().getDword(kCU, u"K", u"Short"), std::nullopt);

    ASSERT_TRUE(
        reg().setValue(kCU, u"K", u"Unterminated", RegType::Sz, Bytes{'a', 0, 'b', 0, 'c'}));
    // Of the 5 bytes, the first 4 give "a" and "b"; the lone fifth byte is not a whole unit and is
    // dropped.
    EXPECT_EQ(reg().getString(kCU, u"K", u"Unterminated"), u"ab");

    EXPECT_EQ(ce::multiStringFromBytes(ce::multiStringBytes({u"a", u"bc"})),
              (std::vector<std::u16string>{u"a", u"bc"}));
}

TEST_F(RegistryTest, DeletingAKeyTakesItsWholeSubtree) {
    ASSERT_TRUE(reg().setDword(kCU, u"Top\\A\\B\\C", u"Deep", 1));
    ASSERT_TRUE(reg().setDword(kCU, u"Top\\A", u"Mid", 2));
    ASSERT_TRUE(reg().setDword(kCU, u"Top\\D", u"Side", 3));
    // "Topper" shares the prefix "Top" but is a sibling key, so deleting "Top" must leave it
    // alone.
    ASSERT_TRUE(reg().setDword(kCU, u"Topper", u"Other", 4));

    // The delete path matches without case, and the subtree below A (B and C) goes with it.
    ASSERT_TRUE(reg().deleteKey(kCU, u"TOP\\a"));
    EXPECT_FALSE(reg().openKey(kCU, u"Top\\A"));
    EXPECT_FALSE(reg().openKey(kCU, u"Top\\A\\B\\C"));
    EXPECT_EQ(reg().getDword(kCU, u"Top\\D", u"Side"), 3u);

    ASSERT_TRUE(reg().deleteKey(kCU, u"Top"));
    EXPECT_EQ(reg().subkeys(kCU, u""), (std::vector<std::u16string>{u"Topper"}));
    EXPECT_EQ(reg().getDword(kCU, u"Topper", u"Other"), 4u);

    // Re-creating a deleted path starts empty: no value of the old subtree comes back.
    ASSERT_TRUE(reg().openKey(kCU, u"Top\\A\\B\\C", true));
    EXPECT_EQ(reg().getDword(kCU, u"Top\\A\\B\\C", u"Deep"), std::nullopt);
    EXPECT_EQ(reg().getDword(kCU, u"Top\\A", u"Mid"), std::nullopt);

    EXPECT_FALSE(reg().deleteKey(kCU, u"Missing"));
    // An empty path or a lone backslash names the root, and deleting a root fails.
    EXPECT_FALSE(reg().deleteKey(kCU, u""));  // a root stays
    EXPECT_FALSE(reg().deleteKey(kCU, u"\\"));
}

TEST_F(RegistryTest, DeletingADeepKeyWorksBeyondRecursionLimits) {
    std::u16string path;
    // The trailing backslash is skipped, so this builds a chain of 1100 keys, each named "k".
    for (int i = 0; i < 1100; ++i) path += u"k\\";
    ASSERT_TRUE(reg().setDword(kCU, path, u"V", 1));
    // Deleting the top key must remove every level, however deep the chain is.
    ASSERT_TRUE(reg().deleteKey(kCU, u"k"));
    EXPECT_EQ(reg().subkeyCount(kCU, u""), 0u);
}

TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue) {
    ASSERT_TRUE(reg().setDword(kCU, u"K", u"A", 1));
    ASSERT_TRUE(reg().setDword(kCU, u"K", u"B", 2));
    EXPECT_TRUE(reg().deleteValue(kCU, u"k", u"a"));
    EXPECT_EQ(reg().getValue(kCU, u"K", u"A"), std::nullopt);
    EXPECT_EQ(reg().getDword(kCU, u"K", u"B"), 2u);
    EXPECT_FALSE(reg().deleteValue(kCU, u"K", u"A"));
    EXPECT_FALSE(reg().deleteValue(kCU, u"Nope", u"B"));
}

TEST_F(RegistryTest, SubkeysEnumerateInCreationOrder) {
    for (const auto* name : {u"zeta", u"Alpha", u"mid"}) {
        ASSERT_TRUE(
            reg().openKey(kCU, std::u16string(u"Software\\Mirelant\\Quillon2\\") + name, true));
    }
    const std::u16string_view parent = u"Software\\Mirelant\\Quillon2";
    // The order is creation order, not alphabetical.
    EXPECT_EQ(reg().subkeys(kCU, parent), (std::vector<std::u16string>{u"zeta", u"Alpha", u"mid"}));
    EXPECT_EQ(reg().subkeyCount(kCU, parent), 3u);

    ASSERT_TRUE(reg().deleteKey(kCU, u"Software\\Mirelant\\Quillon2\\Alpha"));
    // The re-created key goes to the end of the list and keeps its new lower-case spelling.
    ASSERT_TRUE(reg().openKey(kCU, u"Software\\Mirelant\\Quillon2\\alpha", true));
    EXPECT_EQ(reg().subkeys(kCU, parent), (std::vector<std::u16string>{u"zeta", u"mid", u"alpha"}));

    // An existing key with no subkeys gives an empty list and 0, while a missing key gives
    // nullopt.
    EXPECT_EQ(reg().subkeys(kCU, u"Software\\Mirelant\\Quillon2\\zeta"),
              std::vector<std::u16string>{});
    EXPECT_EQ(reg().subkeyCount(kCU, u"Software\\Mirelant\\Quillon2\\zeta"), 0u);
    EXPECT_EQ(reg().subkeys(kCU, u"Nope"), std::nullopt);
    EXPECT_EQ(reg().subkeyCount(kCU, u"Nope"), std::nullopt);
}

TEST_F(RegistryTest, AHandleNamesItsKeyAndFailsOnceTheKeyIsDeleted) {
    auto key = reg().openKey(kCU, u"Software\\Mirelant\\Quillon2", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->setValue(u"Active", RegType::Dword, ce::dwordBytes(1)));
    EXPECT_EQ(reg().getDword(kCU, u"Software\\Mirelant\\Quillon2", u"Active"), 1u);
    ASSERT_TRUE(reg().openKey(kCU, u"Software\\Mirelant\\Quillon2\\Orlavo", true));
    // The handle sees a subkey created through reg() after the handle was opened.
    EXPECT_EQ(key->subkeyCount(), 1u);

    ASSERT_TRUE(reg().deleteKey(kCU, u"Software\\Mirelant\\Quillon2"));
    // A key of the same name made afterwards is another key: the old handle does not reach it.
    ASSERT_TRUE(reg().setDword(kCU, u"Software\\Mirelant\\Quillon2", u"Active", 5));
    // Every call through the handle fails, even though a key with the same path now exists.
    EXPECT_FALSE(key->getValue(u"Active"));
    EXPECT_FALSE(key->setValue(u"Active", RegType::Dword, ce::dwordBytes(2)));
    EXPECT_FALSE(key->deleteValue(u"Active"));
    EXPECT_FALSE(key->subkeys());
    EXPECT_FALSE(key->subkeyCount());
    EXPECT_EQ(reg().getDword(kCU, u"Software\\Mirelant\\Quillon2", u"Active"), 5u);
}

// The knob is a Dword under LocalMachine whose count says how many of the next writes fail.
TEST_F(RegistryTest, FaultKnobFailsTheNextWritesAndCountsDown) {
    const auto knob = [&](std::uint32_t n) {
        return reg().setDword(kLM, ce::kRegFaultsKey, ce::kRegWriteFailuresValue, n);
    };
    ASSERT_TRUE(reg().setDword(kCU, u"K", u"V", 0));
    // Setting the knob is itself a write, but it succeeds and starts the countdown at 2.
    ASSERT_TRUE(knob(2));
    EXPECT_FALSE(reg().setDword(kCU, u"K", u"V", 1));
    EXPECT_FALSE(reg().openKey(kCU, u"New", true));  // creating a key is a write too
    // The failed create left no key behind.
    EXPECT_FALSE(reg().openKey(kCU, u"New"));
    // The two failed writes used up the count, so the knob now reads 0.
    EXPECT_EQ(reg().getDword(kLM, ce::kRegFaultsKey, ce::kRegWriteFailuresValue), 0u);
    EXPECT_TRUE(reg().setDword(kCU, u"K", u"V", 3));
    EXPECT_EQ(reg().getDword(kCU, u"K", u"V"), 3u);

    // With the knob at its largest count, every write, value delete and key delete keeps failing
    // across all three rounds.
    ASSERT_TRUE(knob(0xFFFFFFFF));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(reg().setDword(kCU, u"K", u"V", 4));
        EXPECT_FALSE(reg().deleteValue(kCU, u"K", u"V"));
        EXPECT_FALSE(reg().deleteKey(kCU, u"K"));
    }
    EXPECT_TRUE(reg().openKey(kCU, u"K", true));  // opening an existing key writes nothing
    EXPECT_EQ(reg().getDword(kCU, u"K", u"V"), 3u);
    // Writing the knob succeeds even while writes are being failed, which is how the failures are
    // turned off.
    ASSERT_TRUE(knob(0));
    EXPECT_TRUE(reg().setDword(kCU, u"K", u"V", 5));
}

TEST(RegistryRoots, NamesAreExactWithCase) {
    // Only the full upper-case root names are accepted; other cases and short forms give nullopt.
    EXPECT_EQ(ce::regRootFromName(u"HKEY_LOCAL_MACHINE"), RegRoot::LocalMachine);
    EXPECT_EQ(ce::regRootFromName(u"HKEY_CLASSES_ROOT"), RegRoot::ClassesRoot);
    EXPECT_EQ(ce::regRootFromName(u"HKEY_USERS"), RegRoot::Users);
    EXPECT_EQ(ce::regRootFromName(u"HKEY_CURRENT_USER"), RegRoot::CurrentUser);
    EXPECT_EQ(ce::regRootFromName(u"hkey_current_user"), std::nullopt);
    EXPECT_EQ(ce::regRootFromName(u"HKCU"), std::nullopt);
    EXPECT_EQ(ce::regRootName(RegRoot::Users), u"HKEY_USERS");
}

TEST(RegistryOpen, ADeviceWithoutDatabaseHasNoRegistry) {
    TempFolder folder;
    // Opening fails when the folder has no database, and the check below shows that it does not
    // create one.
    EXPECT_FALSE(ce::Registry::open(ce::DeviceRoot(folder.path())));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "device.db"));
}

}  // namespace
}  // namespace orlavo::test
