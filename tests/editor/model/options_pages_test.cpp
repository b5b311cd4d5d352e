// The options pages: loading, the PIN rules and storing. The PIN is never read back in the clear
// by the page; the test unseals it the way the runner does to see what was stored.
#include "editor/model/options_pages.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "device_fixture.h"

namespace orlavo::editor {
namespace {

class OptionsPagesTest : public orlavo::test::DeviceTest {
  protected:
    // This reads the SIM settings back from the registry and copies out the PIN text, giving an
    // empty string when no PIN was stored.
    std::u16string storedPin() {
        SimSettings sim;
        readSimSettings(reg(), root, sim);
        return std::u16string(sim.pin.view());
    }
};

TEST_F(OptionsPagesTest, LoadsTheSettingsButNeverThePin) {
    // The values are deleteOutdated 1, notify 1 and sound type 2.
    ASSERT_TRUE(writeGeneralSettings(reg(), GeneralSettings{1, 1, 2}));
    ASSERT_TRUE(writeSimSettings(reg(), root, SimSettings{1, SimPin(u"1234")}));
    GeneralOptions page;
    page.load(reg());
    EXPECT_TRUE(page.deleteOutdated);
    EXPECT_TRUE(page.notify);
    EXPECT_TRUE(page.soundTypeEnabled);
    EXPECT_EQ(page.soundType, 2u);
    EXPECT_TRUE(page.simUnlock);
    // The page knows a PIN exists while both entry boxes stay empty.
    EXPECT_TRUE(page.pinStored);
    EXPECT_TRUE(page.pin.empty());
    EXPECT_TRUE(page.confirm.empty());
    EXPECT_TRUE(page.pinEditsEnabled());
}

TEST_F(OptionsPagesTest, TheSoundListFollowsNotification) {
    ASSERT_TRUE(writeGeneralSettings(reg(), GeneralSettings{0, 2, 0}));
    GeneralOptions page;
    page.load(reg());
    EXPECT_TRUE(page.notify);             // checked when not 0
    EXPECT_FALSE(page.soundTypeEnabled);  // usable only for exactly 1
    page.setNotify(false);
    EXPECT_FALSE(page.soundTypeEnabled);
    page.setNotify(true);
    EXPECT_TRUE(page.soundTypeEnabled);

    // With notify 0 on reopening, the sound list stays off.
    ASSERT_TRUE(writeGeneralSettings(reg(), GeneralSettings{0, 0, 0}));
    GeneralOptions reopened;
    reopened.load(reg());
    EXPECT_FALSE(reopened.soundTypeEnabled);
}

struct PinCase {
    const char* name;
    bool unlock;
    bool pinStored;  // "1111" stored before
    std::u16string_view pin;
    std::u16string_view confirm;
    GeneralOptions::Check check;
    std::u16string_view storedAfter;  // after Done, when valid
};

TEST_F(OptionsPagesTest, PinRules) {
    // With unlocking on, the two entries must match, and a PIN must exist either stored or
    // entered. With unlocking off, a mismatch is accepted and the first entry is stored. Two empty
    // entries keep whatever was stored.
    const PinCase cases[] = {
        {"mismatch refused with unlocking on", true, true, u"1234", u"1235",
         GeneralOptions::Check::kPinMismatch, u""},
        {"mismatch accepted with unlocking off: the first is stored", false, true, u"1234", u"1235",
         GeneralOptions::Check::kValid, u"1234"},
        {"both empty keep the stored PIN", true, true, u"", u"", GeneralOptions::Check::kValid,
         u"1111"},
        {"two equal entries replace it", true, true, u"4321", u"4321",
         GeneralOptions::Check::kValid, u"4321"},
        {"unlocking on with no PIN at all is refused", true, false, u"", u"",
         GeneralOptions::Check::kPinMissing, u""},
        {"unlocking off with no PIN is fine", false, false, u"", u"", GeneralOptions::Check::kValid,
         u""},
        {"a new PIN where none was", true, false, u"0000", u"0000", GeneralOptions::Check::kValid,
         u"0000"},
    };
    for (const PinCase& c : cases) {
        (void)reg().deleteValue(ce::RegRoot::CurrentUser, u"Software\\Mirelant\\Orlavo",
                                u"SIM DeviceP");
        if (c.pinStored) {
            ASSERT_TRUE(writeSimPin(reg(), root, SimPin(u"1111")));
        }
        GeneralOptions page;
        page.load(reg());
        ASSERT_EQ(page.pinStored, c.pinStored) << c.name;
        page.simUnlock = c.unlock;
        page.pin = c.pin;
        page.confirm = c.confirm;
        EXPECT_EQ(page.validate(), c.check) << c.name;
        // Refused cases stop before storing, so nothing is written for them.
        if (c.check != GeneralOptions::Check::kValid) continue;
        ASSERT_TRUE(page.store(reg(), root)) << c.name;
        EXPECT_EQ(storedPin(), c.storedAfter) << c.name;
        // The sentinel 9 shows the read really wrote the flag.
        std::uint32_t unlock = 9;
        readSimUnlock(reg(), unlock);
        // The unlock flag is stored as 1 or 0, following the checkbox.
        EXPECT_EQ(unlock, c.unlock ? 1u : 0u) << c.name;
    }
}

TEST_F(OptionsPagesTest, DoneWithoutChangesWritesTheGeneralValues) {
    GeneralOptions page;
    page.load(reg());
    ASSERT_TRUE(page.store(reg(), root));
    // The sentinels 9 prove the Done wrote zeros for all three values, rather than the read
    // leaving them untouched.
    GeneralSettings general{9, 9, 9};
    readGeneralSettings(reg(), general);
    EXPECT_EQ(general.deleteOutdated, 0u);
    EXPECT_EQ(general.notify, 0u);
    EXPECT_EQ(general.notifySoundType, 0u);
    EXPECT_FALSE(simPinStored(reg()));  // no PIN entered: none written
}

TEST_F(OptionsPagesTest, SmsMethodRoundTrips) {
    ASSERT_TRUE(writeSmsSettings(reg(), SmsSettings{2}));
    SmsOptions page;
    page.load(reg());
    EXPECT_EQ(page.method, 2u);
    // Changing the loaded value checks that store writes the page's method, not the one loaded.
    page.method = 1;
    ASSERT_TRUE(page.store(reg()));
    SmsSettings sms;
    readSmsSettings(reg(), sms);
    EXPECT_EQ(sms.method, 1u);
}

TEST(SoundTypeEntries, SplitAtSemicolons) {
    EXPECT_EQ(soundTypeEntries(u"Beep;Chime;Silent"),
              (std::vector<std::u16string>{u"Beep", u"Chime", u"Silent"}));
    EXPECT_EQ(soundTypeEntries(u"One"), (std::vector<std::u16string>{u"One"}));
    // The split happens at every semicolon, so doubled and trailing semicolons give empty entries.
    EXPECT_EQ(soundTypeEntries(u"a;;b;"), (std::vector<std::u16string>{u"a", u"", u"b", u""}));
}

}  // namespace
}  // namespace orlavo::editor
