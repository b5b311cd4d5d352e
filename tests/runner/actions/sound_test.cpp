// The sound profiles of SWITCH_VOLUME and the notification sound.
#include <gtest/gtest.h>

#include "actions_fixture.h"
#include "core/registry_access.h"
#include "core/settings.h"

namespace orlavo::test {
namespace {

using namespace std::chrono_literals;

// All four keys are read under HKEY_CURRENT_USER.
constexpr std::u16string_view kVolumeKey = u"ControlPanel\\Volume";
constexpr std::u16string_view kRingKey = u"ControlPanel\\SoundCategories\\Ring";
// The notification's own sound category and the sound entry that points at it.
constexpr std::u16string_view kNotifyCategory = u"ControlPanel\\SoundCategories\\ORV_Notify";
constexpr std::u16string_view kNotifySounds = u"ControlPanel\\Sounds\\ORV_Notify";

class SoundTest : public ActionsTest {
  protected:
    // ASSERT_TRUE inside this void helper returns only from the helper, but the failure is still
    // recorded for the test.
    void setting(std::u16string_view path, std::uint32_t value) {
        auto registry = device.phone();
        ASSERT_TRUE(setRegistryDword(registry.registry(), path, value));
    }
    std::optional<std::u16string> hkcuText(std::u16string_view key, std::u16string_view name) {
        return device.phone().registry().getString(ce::RegRoot::CurrentUser, key, name);
    }
};

// Two waveform devices, so the normal profile sets a volume on each of them.
TEST_F(SoundTest, NormalFiveAndFiveIsFullVolumeAndRingLevelFive) {
    device.setKnob(ce::kSoundKnobs, u"Wave Devices", 2);
    runner::switchVolume(state, kVolumeNormal, 5, 5);
    // Level 5 of 5 gives the full DWORD 0xFFFFFFFF for both volume and ringer.
    EXPECT_EQ(hkcuDword(kVolumeKey, u"Volume"), 0xFFFFFFFFu);
    EXPECT_EQ(hkcuDword(kVolumeKey, u"Ringer"), 0xFFFFFFFFu);
    EXPECT_EQ(hkcuDword(kRingKey, u"InitVol"), 5u);
    // The normal profile logs sound type 0; silent logs 3.
    EXPECT_EQ(device.log("profile").at(0).fields["soundType"], 0);
    EXPECT_EQ(device.log("volume").size(), 2u) << "both waveform devices";
}

TEST_F(SoundTest, LevelsAreStepsOfAFifthAndAnUnknownModeIsNormal) {
    // Mode 7 is unknown and treated as normal. Levels go in fifths of 0x33333333: level 2 gives
    // 0x66666666, and level 1 gives 0x33333333 with ring level 1.
    runner::switchVolume(state, 7, 2, 1);
    EXPECT_EQ(hkcuDword(kVolumeKey, u"Volume"), 0x66666666u);
    EXPECT_EQ(hkcuDword(kVolumeKey, u"Ringer"), 0x33333333u);
    EXPECT_EQ(hkcuDword(kRingKey, u"InitVol"), 1u);
    EXPECT_EQ(device.log("profile").at(0).fields["profile"], "normal");
    EXPECT_EQ(device.log("volume").at(0).fields["volume"], 0x66666666u);
    // Out-of-range levels 9 and 200 are both taken as 5, giving 0xFFFFFFFF and ring level 5.
    runner::switchVolume(state, kVolumeNormal, 9, 200);
    EXPECT_EQ(hkcuDword(kVolumeKey, u"Volume"), 0xFFFFFFFFu) << "a damaged level counts as 5";
    EXPECT_EQ(hkcuDword(kRingKey, u"InitVol"), 5u);
}

TEST_F(SoundTest, VibrateWithoutPhoneWritesOnlyTheVolume) {
    // Without a phone, vibrate writes only the volume, so ringer and ring level keep the device's
    // earlier values, 0x99999999 and 3.
    state.phonePresent = false;
    runner::switchVolume(state, kVolumeVibrate, 5, 5);
    EXPECT_EQ(hkcuDword(kVolumeKey, u"Volume"), 0u);
    EXPECT_EQ(hkcuDword(kVolumeKey, u"Ringer"), 0x99999999u) << "unchanged";
    EXPECT_EQ(hkcuDword(kRingKey, u"InitVol"), 3u) << "unchanged";
    EXPECT_EQ(device.log("profile").at(0).fields["profile"], "vibrate");
    EXPECT_TRUE(device.log("volume").empty());

    state.phonePresent = true;
    // With the phone present, silent zeroes the ringer but leaves ring level 3 alone.
    runner::switchVolume(state, kVolumeSilent, 5, 5);
    EXPECT_EQ(hkcuDword(kVolumeKey, u"Ringer"), 0u);
    EXPECT_EQ(hkcuDword(kRingKey, u"InitVol"), 3u) << "silent leaves the ring level";
    EXPECT_EQ(device.log("profile").back().fields["soundType"], 3);
}

TEST_F(SoundTest, AWaveformDeviceThatCannotOpenKeepsItsVolume) {
    device.setKnob(ce::kSoundKnobs, u"Wave Devices", 2);
    // Of the two devices only one logs a volume, the one numbered 1, and the registry is written
    // regardless.
    device.setKnob(ce::kSoundKnobs, u"Wave Open Fails", 1);
    runner::switchVolume(state, kVolumeNormal, 1, 1);
    const auto log = device.log("volume");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].fields["device"], 1);
    EXPECT_EQ(hkcuDword(kVolumeKey, u"Volume"), 0x33333333u) << "written all the same";
}

TEST_F(SoundTest, NotifyTypeFivePlaysTheThirdScriptForTwoSeconds) {
    // The notify setting must be on for anything to play; type 5 selects the script checked below.
    setting(kNotifySetting, 1);
    setting(kNotifySoundTypeSetting, 5);
    runner::playNotificationSound(state);
    EXPECT_EQ(hkcuText(kNotifyCategory, u"Script"), u"at80v0p");
    EXPECT_EQ(hkcuText(kNotifySounds, u"Category"), u"ORV_Notify");
    // The sound path is the module folder joined with Notify.wav.
    EXPECT_EQ(hkcuText(kNotifySounds, u"Sound"), u"\\Program Files\\Orlavo\\Notify.wav");
    // The category's level is copied from the System category, which holds 4 here.
    EXPECT_EQ(hkcuDword(kNotifyCategory, u"InitVol"), 4u) << "the system category's level";
    EXPECT_EQ(hkcuDword(kNotifyCategory, u"AttenuationCategory"), 2u);
    const auto log = device.log("sound");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].fields["action"], "play");
    EXPECT_EQ(log[0].fields["script"], "at80v0p");
    EXPECT_EQ(log[1].fields["action"], "stop");
    // Play and stop are separated by a single 2000 ms pause.
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>{2000ms});
}

TEST_F(SoundTest, ScriptsByTypeAndTheDefaultLevel) {
    setting(kNotifySetting, 1);
    // With the System level removed, the notification category falls back to level 3.
    ASSERT_TRUE(device.phone().registry().deleteValue(
        ce::RegRoot::CurrentUser, u"ControlPanel\\SoundCategories\\System", u"InitVol"));
    runner::playNotificationSound(state);
    // With no type set the script is "ap"; type 1 gives "at80v2".
    EXPECT_EQ(hkcuText(kNotifyCategory, u"Script"), u"ap") << "type absent";
    EXPECT_EQ(hkcuDword(kNotifyCategory, u"InitVol"), 3u);
    setting(kNotifySoundTypeSetting, 1);
    runner::playNotificationSound(state);
    EXPECT_EQ(hkcuText(kNotifyCategory, u"Script"), u"at80v2");
}

TEST_F(SoundTest, WithoutNotifyOrSoundServicesNothingIsTouched) {
    // This first call runs with the notify setting absent and must do nothing.
    runner::playNotificationSound(state);
    setting(kNotifySetting, 1);
    // The second call has notify on but the event sound services missing, and must also leave
    // registry, log and pauses untouched.
    device.setKnob(ce::kSoundKnobs, u"Event Sounds Missing", 1);
    runner::playNotificationSound(state);
    EXPECT_FALSE(hkcuText(kNotifyCategory, u"Script"));
    EXPECT_TRUE(device.log("sound").empty());
    EXPECT_TRUE(pauses.empty());
}

}  // namespace
}  // namespace orlavo::test
