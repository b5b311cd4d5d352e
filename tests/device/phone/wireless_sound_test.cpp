// The wireless devices and Bluetooth, the sound profile, waveform output, and the OS services
// library that exports the wireless functions and the event sounds.
#include <gtest/gtest.h>

#include <utility>

#include "phone_fixture.h"
#include "platform/phone/bluetooth.h"
#include "platform/store/clock.h"
#include "platform/phone/os_services.h"
#include "platform/phone/sound.h"
#include "platform/phone/wireless_devices.h"
#include "tests/support/eventually.h"

namespace orlavo::test {
namespace {

class WirelessTest : public ::testing::Test {
  protected:
    // The records as the library hands them out: (type, state) in list order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> records() {
        // getWirelessDevices returns 0 on success and hands back the first record through raw.
        ce::RDD* raw = nullptr;
        EXPECT_EQ(ce::getWirelessDevices(device.root(), &raw, 0), 0);
        const ce::DeviceList list(raw);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> result;
        // Walked through pNext until null, in the order the library built the list.
        for (const ce::RDD* d = list.get(); d != nullptr; d = d->pNext) {
            result.emplace_back(d->DeviceType, d->dwState);
        }
        return result;
    }

    // Takes the first record of the type from a fresh list and asks for the new state with it;
    // gives the library's result, or -1 with a failure if no record has that type.
    std::int32_t change(std::uint32_t type, std::uint32_t state) {
        ce::RDD* raw = nullptr;
        EXPECT_EQ(ce::getWirelessDevices(device.root(), &raw, 0), 0);
        const ce::DeviceList list(raw);
        for (ce::RDD* d = list.get(); d != nullptr; d = d->pNext) {
            if (d->DeviceType == type) return ce::changeRadioState(device.root(), d, state, 0);
        }
        ADD_FAILURE() << "no device of type " << type;
        return -1;
    }

    PhoneDevice device;
};

TEST_F(WirelessTest, ANewPhoneHasWifiPhoneAndBluetooth) {
    // Types 1, 2 and 3 in that order; only type 2 starts in state 1.
    EXPECT_EQ(records(),
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 0}, {2, 1}, {3, 0}}));
}

TEST_F(WirelessTest, StateChangesTakeEffectAndAreLoggedByKind) {
    ASSERT_EQ(change(ce::kWirelessWifi, 1), 0);
    ASSERT_EQ(change(ce::kWirelessBluetooth, 2), 0);
    // Refused, and the Wi-Fi state set just before stays.
    EXPECT_NE(change(ce::kWirelessWifi, 2), 0) << "Wi-Fi knows no state 2";
    EXPECT_EQ(records(),
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1}, {2, 1}, {3, 2}}));
    // Each change logs under its own kind with its own field: on for Wi-Fi, mode for Bluetooth.
    EXPECT_EQ(device.log("wifi").at(0).fields["on"], true);
    EXPECT_EQ(device.log("bluetooth").at(0).fields["mode"], 2);

    // The phone record is the radio itself.
    ASSERT_EQ(change(ce::kWirelessPhone, 0), 0);
    EXPECT_FALSE(device.phone().radioOn());
    ASSERT_EQ(change(ce::kWirelessPhone, 1), 0);
    EXPECT_TRUE(device.phone().radioOn());
    // Turning the radio back on registers it with the network again.
    EXPECT_EQ(device.phone().value(ce::kRadioRegistered), 1) << "registered again";
}

TEST_F(WirelessTest, ADeviceThatNeverAcceptsAndADelayedChange) {
    // The knob holds the type of the device that refuses, here Bluetooth.
    device.setKnob(ce::kWirelessKnobs, u"Never Accepts", ce::kWirelessBluetooth);
    EXPECT_NE(change(ce::kWirelessBluetooth, 1), 0);
    // The refused change leaves Bluetooth, the last record, in state 0.
    EXPECT_EQ(records().back().second, 0u);

    // Long enough that the read right after the change comes before it even on a loaded machine.
    device.setKnob(ce::kWirelessKnobs, u"Change Delay", 1500);
    // Accepted at once with 0 although not yet in effect.
    ASSERT_EQ(change(ce::kWirelessWifi, 1), 0);
    EXPECT_EQ(records().front().second, 0u) << "not yet";
    // Polls until Wi-Fi, the first record, reads 1.
    EXPECT_TRUE(eventually([&] { return records().front().second == 1u; }));
    // A single entry, though the change was accepted and applied at different times.
    EXPECT_EQ(device.log("wifi").size(), 1u);
}

// A delayed change is due at the device's time plus the delay; the device's clock may stand far
// from the host's, ahead or behind.
TEST_F(WirelessTest, ADelayedChangeTakesEffectAfterItsDelayOnAnyDeviceClock) {
    constexpr std::uint32_t kDelayMs = 1500;
    // Three years in ticks, so a due time taken from the wrong clock would be years off.
    constexpr ce::FileTime kYears = 3 * 365 * ce::kTicksPerDay;
    struct Case {
        const char* name;
        ce::FileTime deviceNow;
    };
    const ce::FileTime host = ce::hostLocalNow();
    // Host time, three years ahead and three years behind, each on a fresh device.
    for (const Case& c : {Case{"the host's time", host}, Case{"years ahead", host + kYears},
                          Case{"years behind", host - kYears}}) {
        SCOPED_TRACE(c.name);
        PhoneDevice phone;
        // Moves only this device's clock; the change delay is counted from it.
        ASSERT_TRUE(phone.device().clock().set(c.deviceNow));
        phone.setKnob(ce::kWirelessKnobs, u"Change Delay", kDelayMs);
        // Reads the Bluetooth record's current and desired state as a pair from a fresh list.
        const auto bluetooth = [&] {
            ce::RDD* raw = nullptr;
            EXPECT_EQ(ce::getWirelessDevices(phone.root(), &raw, 0), 0);
            const ce::DeviceList list(raw);
            for (const ce::RDD* d = list.get(); d != nullptr; d = d->pNext) {
                if (d->DeviceType == ce::kWirelessBluetooth)
                    return std::pair{d->dwState, d->dwDesired};
            }
            ADD_FAILURE() << "no Bluetooth record";
            return std::pair{0u, 0u};
        };

        // Measured on the host's steady clock, which no device clock setting moves.
        const auto asked = std::chrono::steady_clock::now();
        {
            ce::RDD* raw = nullptr;
            ASSERT_EQ(ce::getWirelessDevices(phone.root(), &raw, 0), 0);
            const ce::DeviceList list(raw);
            const ce::RDD* record = list.get();
            // Walks to the Bluetooth record; the list stays alive through changeRadioState in the
            // same block.
            while (record != nullptr && record->DeviceType != ce::kWirelessBluetooth) {
                record = record->pNext;
            }
            ASSERT_NE(record, nullptr);
            ASSERT_EQ(ce::changeRadioState(phone.root(), record, 2, 0), 0);
        }
        // Before the delay has passed the change is accepted but not in effect.
        const auto early = bluetooth();
        // Checked only while the delay has not passed on the host, so a slow machine cannot fail
        // it wrongly.
        if (std::chrono::steady_clock::now() - asked < std::chrono::milliseconds(kDelayMs)) {
            // Early on the desired state is already 2 while the current one is still 0.
            EXPECT_EQ(early, (std::pair{0u, 2u})) << "in effect before its delay";
        }
        EXPECT_TRUE(eventually([&] { return bluetooth().first == 2u; })) << "never in effect";
        // Taking effect too soon under a clock ahead or behind would show here as less than the
        // delay.
        EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(kDelayMs));
        EXPECT_EQ(bluetooth().second, 2u);
        // One entry per change, whatever the clock.
        EXPECT_EQ(phone.log("bluetooth").size(), 1u);
    }
}

// The clock is read inside the caller's transaction, where it cannot begin one of its own.
TEST(DeviceClock, TheOffsetReadsTheSameInsideATransaction) {
    PhoneDevice phone;
    // Three years ahead, so the offset from host time must be positive.
    const ce::FileTime ahead = ce::hostLocalNow() + 3 * 365 * ce::kTicksPerDay;
    ASSERT_TRUE(phone.device().clock().set(ahead));
    auto db = ce::DeviceDb::open(phone.root());
    ASSERT_TRUE(db);
    const auto outside = ce::clockOffset(*db);
    ASSERT_TRUE(outside);
    EXPECT_GT(*outside, 0);
    // The read transaction stays open to the end of the test, so both reads below run inside it.
    auto tx = db->begin(ce::DeviceDb::TransactionKind::Read);
    ASSERT_TRUE(tx);
    // The same offset as outside, not a failure or another value.
    EXPECT_EQ(ce::clockOffset(*db), outside);
    // At least the time set, since the device clock only moves forward after set.
    EXPECT_GE(ce::localNow(*db), ahead);
}

TEST_F(WirelessTest, BthSetModeSharesTheBluetoothStateAndCanFail) {
    // Discoverable appears as state 2 on the Bluetooth record, the state changeRadioState also
    // sets.
    EXPECT_EQ(ce::bthSetMode(device.root(), ce::BTH_DISCOVERABLE), 0);
    EXPECT_EQ(records().back().second, 2u);
    EXPECT_EQ(device.log("bluetooth").at(0).fields["via"], "BthSetMode");
    // Mode 3 is rejected as an invalid parameter.
    EXPECT_EQ(ce::bthSetMode(device.root(), 3), ce::ERROR_INVALID_PARAMETER);
    device.setKnob(ce::kBluetoothKnobs, u"SetMode Fails", 1);
    // With the knob set even a valid mode fails, and the state stays 2.
    EXPECT_NE(ce::bthSetMode(device.root(), ce::BTH_POWER_OFF), 0);
    EXPECT_EQ(records().back().second, 2u);
}

TEST_F(WirelessTest, TheLibraryExportsByOrdinalUnlessTheServiceIsMissing) {
    {
        // A lowercase bare name, with no folder.
        const auto library = ce::SystemLibrary::load(device.root(), u"ossvcs.dll");
        ASSERT_TRUE(library) << "\\Windows\\OSSVCS.DLL found by its bare name";
        auto* get = library->function<ce::GetWirelessDevicesFn>(ce::kOrdinalGetWirelessDevices);
        auto* free = library->function<ce::FreeDeviceListFn>(ce::kOrdinalFreeDeviceList);
        // The ChangeRadioState ordinal is only checked to be exported, not called.
        ASSERT_TRUE(get && free && library->ordinal(ce::kOrdinalChangeRadioState));
        ce::RDD* list = nullptr;
        // The export takes no device root, yet answers for the device it was loaded from.
        ASSERT_EQ(get(&list, 0), 0) << "the library works on the device that holds it";
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->DeviceType, ce::kWirelessWifi);
        EXPECT_EQ(std::u16string(list->pszDisplayName), u"Wi-Fi");
        // Freed through the library's own export, as a program would.
        free(list);
        EXPECT_TRUE(library->symbol("PlayEventSound"));
    }
    // The first library lives in its own block and is gone before these knobs are set and the
    // library is loaded again.
    device.setKnob(ce::kWirelessKnobs, u"API Missing", 1);
    device.setKnob(ce::kSoundKnobs, u"Event Sounds Missing", 1);
    const auto library = ce::SystemLibrary::load(device.root(), ce::kOsServicesLibrary);
    ASSERT_TRUE(library);
    // The library still loads, but with both knobs set the wireless ordinals and both sound
    // symbols are absent.
    EXPECT_FALSE(library->ordinal(ce::kOrdinalGetWirelessDevices));
    EXPECT_FALSE(library->ordinal(ce::kOrdinalFreeDeviceList));
    EXPECT_FALSE(library->symbol("PlayEventSound"));
    EXPECT_FALSE(library->symbol("StopEventSounds"));
}

TEST_F(WirelessTest, EventSoundsPlayWhatTheCategorySaysAndStop) {
    auto reg = [&](std::u16string_view key, std::u16string_view name, std::u16string_view text) {
        // Current-user keys: the category names the script, the sound key names the file.
        ASSERT_TRUE(device.phone().registry().setString(ce::RegRoot::CurrentUser, key, name, text));
    };
    reg(u"ControlPanel\\SoundCategories\\Test", u"Script", u"ap");
    reg(u"ControlPanel\\Sounds\\Test", u"Sound", u"\\Windows\\x.wav");
    const auto library = ce::SystemLibrary::load(device.root(), ce::kOsServicesLibrary);
    ASSERT_TRUE(library);
    auto* play = library->function<ce::PlayEventSoundFn>("PlayEventSound");
    auto* stop = library->function<ce::StopEventSoundsFn>("StopEventSounds");
    ASSERT_TRUE(play && stop);
    // Called before anything plays.
    EXPECT_EQ(stop(u"Test"), 0) << "stopping nothing is fine";
    // A category with no keys fails.
    EXPECT_NE(play(u"Unknown", 0), 0);
    EXPECT_EQ(play(u"Test", 0), 0);
    EXPECT_EQ(stop(u"Test"), 0);
    const auto log = device.log("sound");
    // The oldest entry is the play, so the first stop and the failed play left none; only the play
    // and the stop after it are logged.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].fields["action"], "play");
    EXPECT_EQ(log[0].fields["script"], "ap");
    EXPECT_EQ(log[0].fields["sound"], "\\Windows\\x.wav");
    EXPECT_EQ(log[1].fields["action"], "stop");
}

TEST_F(WirelessTest, SoundProfileAndWaveformVolumes) {
    ce::SNDFILEINFO info{};
    // Vibrate needs no file.
    info.sstType = ce::SND_SOUNDTYPE_VIBRATE;
    ASSERT_EQ(ce::sndSetSound(device.root(), ce::SND_EVENT_ALL, info, false), 0);
    EXPECT_EQ(device.log("profile").at(0).fields["profile"], "vibrate");
    info.sstType = ce::SND_SOUNDTYPE_FILE;
    // A file sound with no file name is refused.
    EXPECT_NE(ce::sndSetSound(device.root(), ce::SND_EVENT_ALL, info, false), 0) << "no file";

    device.setKnob(ce::kSoundKnobs, u"Wave Devices", 3);
    // Bit 1 of the mask makes opening device 1 fail, while devices 0 and 2 open normally.
    device.setKnob(ce::kSoundKnobs, u"Wave Open Fails", 0b010);
    EXPECT_EQ(ce::waveOutGetNumDevs(device.root()), 3u);
    // Fields in WAVEFORMATEX order: PCM, one channel, the two rates, block align 1, 8 bits, no
    // extra bytes.
    const ce::WAVEFORMATEX mono8{ce::WAVE_FORMAT_PCM, 1, 8000000, 8000000, 1, 8, 0};
    std::optional<ce::WaveOut> out;
    EXPECT_EQ(ce::WaveOut::open(device.root(), 0, mono8, out), ce::MMSYSERR_NOERROR);
    EXPECT_EQ(ce::WaveOut::open(device.root(), 1, mono8, out), ce::MMSYSERR_ALLOCATED);
    // Three devices are numbered 0 to 2, so 3 is a bad id.
    EXPECT_EQ(ce::WaveOut::open(device.root(), 3, mono8, out), ce::MMSYSERR_BADDEVICEID);
    ce::WAVEFORMATEX bad = mono8;
    // A tag other than PCM is a bad format.
    bad.wFormatTag = 2;
    EXPECT_EQ(ce::WaveOut::open(device.root(), 0, bad, out), ce::WAVERR_BADFORMAT);
    ASSERT_EQ(ce::waveOutSetVolume(device.root(), 2, 0x33333333), ce::MMSYSERR_NOERROR);
    EXPECT_EQ(ce::waveOutGetVolume(device.root(), 2), 0x33333333u);
    // Device 0 was never set and still reads 0xFFFFFFFF, so volumes are kept per device.
    EXPECT_EQ(ce::waveOutGetVolume(device.root(), 0), 0xFFFFFFFFu);
    EXPECT_EQ(device.log("volume").at(0).fields["device"], 2);
}

}  // namespace
}  // namespace orlavo::test
