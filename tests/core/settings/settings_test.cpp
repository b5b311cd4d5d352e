/*
 * Checks the typed setting groups that are read and written through registry paths under
 * HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo. Readers fill defaults when nothing is stored and
 * otherwise keep what the caller holds where a value is absent or has the wrong type. The view's
 * filters map to the bits of one "Show" dword in the order of kBits, and "Sort" holds the sort
 * key. Per-action warnings each have their own value. The SIM PIN is written sealed, apart from
 * the unlock switch.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "device_fixture.h"

namespace orlavo {
namespace {

using View = ORVList::View;

class SettingsTest : public test::DeviceTest {
  protected:
    // Asserts the write, so a test stops at once if its setup could not be stored.
    void store(std::u16string_view path, std::uint32_t value) {
        ASSERT_TRUE(setRegistryDword(reg(), path, value));
    }
};

// Every flag of a view that "Show" stores, in bit order.
const std::vector<std::pair<const char*, bool View::*>> kBits = {
    {"ascending", &View::ascending},
    {"disabled", &View::showDisabled},
    {"outdated", &View::showOutdated},
    {"call forwarding", &View::showCallForward},
    {"sms", &View::showSms},
    {"volume", &View::showVolume},
    {"flight mode", &View::showFlightMode},
    {"bluetooth", &View::showBluetooth},
    {"run program", &View::showRunProgram},
    {"restart", &View::showRestart},
    {"wifi", &View::showWifi},
};

TEST_F(SettingsTest, NothingStoredReadsAsTheDefaults) {
    SimSettings sim;
    readSimSettings(reg(), root, sim);
    EXPECT_EQ(sim.unlock, 0u);
    EXPECT_TRUE(sim.pin.empty());

    SmsSettings sms;
    readSmsSettings(reg(), sms);
    EXPECT_EQ(sms.method, kSmsMethodStoreUnicode);

    GeneralSettings general;
    readGeneralSettings(reg(), general);
    EXPECT_EQ(general.deleteOutdated, 0u);
    EXPECT_EQ(general.notify, 0u);
    EXPECT_EQ(general.notifySoundType, 0u);

    // No "Show": every filter on, ascending; no "Sort": occurrence order.
    View view;
    readViewSettings(reg(), view);
    // With no "Show", every kBits flag is on, the same as a stored 0x7FF. showGprsOff has no bit
    // and is on as well.
    for (const auto& [name, flag] : kBits) EXPECT_TRUE(view.*flag) << name;
    EXPECT_TRUE(view.showGprsOff);
    EXPECT_EQ(view.sortKey, kSortByOccurrenceOrder);

    // Each of the five actions that have a warning shows it while nothing is stored for it.
    for (const std::uint16_t action :
         {CALL_FORWARD, SEND_SMS, FLIGHT_MODE, GPRS_OFF, SWITCH_WIFI}) {
        EXPECT_TRUE(warningEnabled(reg(), action)) << action;
    }
    EXPECT_EQ(readAutoRestart(reg()), 0u);
}

TEST_F(SettingsTest, ReaderKeepsWhatTheProgramHoldsWhereNothingIsStored) {
    // A stored 0 overrides the held 1 for notify; the two unstored fields keep what the caller
    // held.
    store(kNotifySetting, 0);
    GeneralSettings general;
    general.deleteOutdated = 1;
    general.notify = 1;
    general.notifySoundType = 2;
    readGeneralSettings(reg(), general);
    EXPECT_EQ(general.deleteOutdated, 1u);
    EXPECT_EQ(general.notify, 0u);
    EXPECT_EQ(general.notifySoundType, 2u);

    // A value of another type cannot be read either.
    ASSERT_TRUE(setRegistryString(reg(), kSmsMethodSetting, u"2"));
    SmsSettings sms;
    sms.method = kSmsMethodStorePlain;
    readSmsSettings(reg(), sms);
    EXPECT_EQ(sms.method, kSmsMethodStorePlain);
}

TEST_F(SettingsTest, GroupsRoundTripUnderTheProductKey) {
    ASSERT_TRUE(writeSmsSettings(reg(), SmsSettings{kSmsMethodSmsApi}));
    // The aggregate order is deleteOutdated, notify, notifySoundType, as the stored values below
    // confirm.
    ASSERT_TRUE(writeGeneralSettings(reg(), GeneralSettings{1, 1, 5}));
    ASSERT_TRUE(writeAutoRestart(reg(), 1));

    const auto stored = [&](std::u16string_view name) {
        return reg().getDword(ce::RegRoot::CurrentUser, u"Software\\Mirelant\\Orlavo", name);
    };
    // kSmsMethodSmsApi is stored as 2.
    EXPECT_EQ(stored(u"SMS Method"), 2u);
    EXPECT_EQ(stored(u"Delete Outdated"), 1u);
    EXPECT_EQ(stored(u"Notify"), 1u);
    EXPECT_EQ(stored(u"NotifySoundType"), 5u);
    EXPECT_EQ(stored(u"Auto Restart"), 1u);

    SmsSettings sms;
    readSmsSettings(reg(), sms);
    EXPECT_EQ(sms.method, kSmsMethodSmsApi);
    GeneralSettings general;
    readGeneralSettings(reg(), general);
    EXPECT_EQ(general.deleteOutdated, 1u);
    EXPECT_EQ(general.notify, 1u);
    EXPECT_EQ(general.notifySoundType, 5u);
    EXPECT_EQ(readAutoRestart(reg()), 1u);
    ASSERT_TRUE(writeAutoRestart(reg(), 0));
    EXPECT_EQ(readAutoRestart(reg()), 0u);
}

TEST_F(SettingsTest, EachShowBitIsItsOwnFlag) {
    for (std::size_t bit = 0; bit < kBits.size(); ++bit) {
        SCOPED_TRACE(kBits[bit].first);
        // Only bit number bit is set; for example, bit 3 (0x8) must turn on showCallForward alone.
        store(kShowSetting, 1u << bit);
        View view;
        readViewSettings(reg(), view);
        for (std::size_t other = 0; other < kBits.size(); ++other) {
            EXPECT_EQ(view.*kBits[other].second, other == bit) << kBits[other].first;
        }
        EXPECT_TRUE(view.showGprsOff);  // not stored: on at every start
    }
}

TEST_F(SettingsTest, ShowZeroTurnsEveryStoredFilterOff) {
    store(kShowSetting, 0);
    View view;
    readViewSettings(reg(), view);
    for (const auto& [name, flag] : kBits) EXPECT_FALSE(view.*flag) << name;
    EXPECT_TRUE(view.showGprsOff);
}

TEST_F(SettingsTest, SortIsOccurrenceOrderWhenAbsentWhateverTheViewHeld) {
    // 0x7FF sets all 11 bits. Unlike the general settings, a missing "Sort" resets the held sort
    // key to occurrence order.
    store(kShowSetting, 0x7FF);
    View view;
    view.sortKey = kSortByTimeOfDay;
    readViewSettings(reg(), view);
    EXPECT_EQ(view.sortKey, kSortByOccurrenceOrder);

    // A stored sort key is taken as it is.
    store(kSortSetting, kSortByActionType);
    readViewSettings(reg(), view);
    EXPECT_EQ(view.sortKey, kSortByActionType);
}

TEST_F(SettingsTest, WriterBuildsShowFromTheFlags) {
    View view;
    for (const auto& [name, flag] : kBits) view.*flag = false;
    view.ascending = true;
    view.showWifi = true;
    view.showGprsOff = false;  // has no bit
    view.sortKey = kSortByOccurrenceType;
    ASSERT_TRUE(writeViewSettings(reg(), view));
    // ascending is bit 0 (0x1) and showWifi is bit 10 (0x400), giving 0x401. showGprsOff adds
    // nothing.
    EXPECT_EQ(getRegistryDword(reg(), kShowSetting), 0x401u);
    EXPECT_EQ(getRegistryDword(reg(), kSortSetting), kSortByOccurrenceType);

    // A default View has every flag on, so it is written as 0x7FF.
    ASSERT_TRUE(writeViewSettings(reg(), View{}));
    EXPECT_EQ(getRegistryDword(reg(), kShowSetting), 0x7FFu);
    View back;
    back.ascending = false;
    // back starts with ascending off, so reading must turn it back on for showBits to give 0x7FF.
    readViewSettings(reg(), back);
    EXPECT_EQ(showBits(back), 0x7FFu);
}

TEST_F(SettingsTest, WarningOffSuppressesOnlyItsOwnAction) {
    store(kWarningSmsSetting, 0);
    EXPECT_FALSE(warningEnabled(reg(), SEND_SMS));
    for (const std::uint16_t action : {CALL_FORWARD, FLIGHT_MODE, GPRS_OFF, SWITCH_WIFI}) {
        EXPECT_TRUE(warningEnabled(reg(), action)) << action;
    }

    // Any value but 0 shows the warning; actions without a warning never show one.
    store(kWarningFlightModeSetting, 7);
    EXPECT_TRUE(warningEnabled(reg(), FLIGHT_MODE));
    // Actions that have no warning never report one, and turning their warning off fails.
    for (const std::uint16_t action : {SWITCH_BT, RUN_PROGRAM, RESTART, POWER_OFF, SWITCH_VOLUME}) {
        EXPECT_FALSE(warningEnabled(reg(), action)) << action;
        EXPECT_FALSE(turnWarningOff(reg(), action)) << action;
    }

    // Turning a warning off stores 0 under that action's own value name; here it is "Warning
    // Wi-Fi".
    ASSERT_TRUE(turnWarningOff(reg(), SWITCH_WIFI));
    EXPECT_EQ(
        reg().getDword(ce::RegRoot::CurrentUser, u"Software\\Mirelant\\Orlavo", u"Warning Wi-Fi"),
        0u);
    EXPECT_FALSE(warningEnabled(reg(), SWITCH_WIFI));
    EXPECT_TRUE(warningEnabled(reg(), GPRS_OFF));
}

}  // namespace
}  // namespace orlavo

namespace orlavo {
namespace {

TEST_F(SettingsTest, AStoredPinIsKnownWithoutUnsealingAndWrittenApartFromTheSwitch) {
    // simPinStored answers from the registry alone, without the device root that unsealing needs.
    EXPECT_FALSE(simPinStored(reg()));
    ASSERT_TRUE(writeSimPin(reg(), root, SimPin()));
    EXPECT_FALSE(simPinStored(reg()));  // an empty PIN is no PIN
    ASSERT_TRUE(writeSimPin(reg(), root, SimPin(u"1234")));
    EXPECT_TRUE(simPinStored(reg()));

    // The switch alone leaves the sealed PIN as it is.
    ASSERT_TRUE(writeSimUnlock(reg(), 1));
    std::uint32_t unlock = 0;
    readSimUnlock(reg(), unlock);
    EXPECT_EQ(unlock, 1u);
    SimSettings sim;
    readSimSettings(reg(), root, sim);
    EXPECT_EQ(sim.pin.view(), u"1234");
    EXPECT_EQ(sim.unlock, 1u);
}

}  // namespace
}  // namespace orlavo
