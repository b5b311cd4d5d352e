// The sound profile (normal with levels, vibrate, silent) and the notification sound played
// through the runner's own sound category "ORV_Notify".
#include "platform/phone/sound.h"

#include <algorithm>
#include <chrono>

#include "core/registry_access.h"
#include "core/settings.h"
#include "platform/phone/os_services.h"
#include "platform/store/registry.h"
#include "runner/action_pause.h"
#include "runner/actions.h"

namespace orlavo::runner {

namespace {

// kVolume and kRinger receive the packed values from volumeOf, while kRingInitVol gets the bare
// level clamped to 0..5, as switchVolume writes them.
constexpr std::u16string_view kVolume = u"HKEY_CURRENT_USER\\ControlPanel\\Volume\\Volume";
constexpr std::u16string_view kRinger = u"HKEY_CURRENT_USER\\ControlPanel\\Volume\\Ringer";
constexpr std::u16string_view kRingInitVol =
    u"HKEY_CURRENT_USER\\ControlPanel\\SoundCategories\\Ring\\InitVol";
constexpr std::u16string_view kSystemInitVol =
    u"HKEY_CURRENT_USER\\ControlPanel\\SoundCategories\\System\\InitVol";

// The category that playNotificationSound sets up under both Sounds and SoundCategories before it
// plays, and the name it passes to PlayEventSound and StopEventSounds.
constexpr std::u16string_view kCategory = u"ORV_Notify";
constexpr std::u16string_view kCategorySoundsCategory =
    u"HKEY_CURRENT_USER\\ControlPanel\\Sounds\\ORV_Notify\\Category";
constexpr std::u16string_view kCategorySoundsSound =
    u"HKEY_CURRENT_USER\\ControlPanel\\Sounds\\ORV_Notify\\Sound";
constexpr std::u16string_view kCategoryScript =
    u"HKEY_CURRENT_USER\\ControlPanel\\SoundCategories\\ORV_Notify\\Script";
constexpr std::u16string_view kCategoryInitVol =
    u"HKEY_CURRENT_USER\\ControlPanel\\SoundCategories\\ORV_Notify\\InitVol";
constexpr std::u16string_view kCategoryAttenuation =
    u"HKEY_CURRENT_USER\\ControlPanel\\SoundCategories\\ORV_Notify\\AttenuationCategory";
constexpr std::u16string_view kSoundFile = u"Notify.wav";

// One level step: the level times this step gives the volume for both channels, so level 2 is 2 *
// 0x33333333 = 0x66666666.
constexpr std::uint32_t kLevelStep = 0x33333333;
constexpr std::uint8_t kMaxLevel = 5;
// Used as the category's InitVol when the System category has none stored.
constexpr std::uint32_t kDefaultInitVol = 3;
constexpr std::uint32_t kAttenuationCategory = 2;
// How long the sound may play before it is stopped.
constexpr std::chrono::milliseconds kSoundLength{2000};

// Level 5 is 0xFFFFFFFF, both channels full. A level above 5 (only a damaged record holds one)
// counts as 5 rather than wrapping round to a quiet volume.
std::uint32_t volumeOf(std::uint8_t level) {
    return std::min(level, kMaxLevel) * kLevelStep;
}

// Chooses the category's Script from the notification sound type: 0 and 1 each have their own
// value, and every other value shares the third.
std::u16string_view scriptFor(std::uint32_t soundType) {
    switch (soundType) {
        case 0:
            return u"ap";
        case 1:
            return u"at80v2";
        default:
            return u"at80v0p";
    }
}

// Applies only the sound type, to every sound event; the file path and display name are left
// empty.
void setProfile(const RunnerState& state, std::uint32_t soundType) {
    ce::SNDFILEINFO info{};  // empty path and display name
    info.sstType = soundType;
    (void)ce::sndSetSound(state.root(), ce::SND_EVENT_ALL, info, false);
}

// Every waveform output device that opens gets the volume; one that does not keeps its own.
void setWaveVolumes(const RunnerState& state, std::uint32_t volume) {
    // This fixed format is used only to get each device open; nothing is played through it.
    const ce::WAVEFORMATEX format{ce::WAVE_FORMAT_PCM, 1, 8000000, 8000000, 1, 8, 0};
    for (std::uint32_t id = 0, count = ce::waveOutGetNumDevs(state.root()); id < count; ++id) {
        std::optional<ce::WaveOut> device;
        if (ce::WaveOut::open(state.root(), id, format, device) != ce::MMSYSERR_NOERROR) continue;
        (void)ce::waveOutSetVolume(state.root(), device->deviceId(), volume);
    }
}

}  // namespace

void switchVolume(RunnerState& state, std::uint16_t mode, std::uint8_t deviceLevel,
                  std::uint8_t ringerLevel) {
    // Any mode other than vibrate or silent, unknown ones included, counts as normal: it gets
    // SND_SOUNDTYPE_ON and the levels.
    const bool quiet = mode == kVolumeVibrate || mode == kVolumeSilent;
    setProfile(state, mode == kVolumeVibrate  ? ce::SND_SOUNDTYPE_VIBRATE
                      : mode == kVolumeSilent ? ce::SND_SOUNDTYPE_NONE
                                              : ce::SND_SOUNDTYPE_ON);
    auto registry = state.device->registry();
    // Quiet modes zero the stored volumes but leave the wave devices' current volume as it is; the
    // ringer is zeroed only when a phone is present.
    if (quiet) {
        if (registry) {
            (void)setRegistryDword(**registry, kVolume, 0);
            if (state.phonePresent) (void)setRegistryDword(**registry, kRinger, 0);
        }
        return;
    }
    // Normal mode sets the open devices first, so the volume still changes when the registry is
    // missing.
    setWaveVolumes(state, volumeOf(deviceLevel));
    if (!registry) return;
    (void)setRegistryDword(**registry, kVolume, volumeOf(deviceLevel));
    // With a phone, the ringer gets both the packed value and the bare level: ringerLevel 7 writes
    // 0xFFFFFFFF and InitVol 5.
    if (state.phonePresent) {
        (void)setRegistryDword(**registry, kRinger, volumeOf(ringerLevel));
        (void)setRegistryDword(**registry, kRingInitVol, std::min(ringerLevel, kMaxLevel));
    }
}

void playNotificationSound(RunnerState& state) {
    auto registry = state.device->registry();
    if (!registry) return;
    // An absent or zero notify setting means no sound at all; an absent sound type counts as 0.
    if (getRegistryDword(**registry, kNotifySetting).value_or(0) == 0) return;
    const std::uint32_t soundType =
        getRegistryDword(**registry, kNotifySoundTypeSetting).value_or(0);

    // If the library or either function is missing, nothing is written to the registry and nothing
    // plays.
    const auto library = ce::SystemLibrary::load(state.root(), ce::kOsServicesLibrary);
    if (!library) return;
    auto* play = library->function<ce::PlayEventSoundFn>("PlayEventSound");
    auto* stop = library->function<ce::StopEventSoundsFn>("StopEventSounds");
    if (play == nullptr || stop == nullptr) return;

    // The category borrows the System category's initial volume, or 3 when that is absent, and
    // points at the wave file in the runner's own folder.
    const std::uint32_t initVol =
        getRegistryDword(**registry, kSystemInitVol).value_or(kDefaultInitVol);
    (void)setRegistryString(**registry, kCategorySoundsCategory, kCategory);
    (void)setRegistryString(**registry, kCategoryScript, scriptFor(soundType));
    (void)setRegistryDword(**registry, kCategoryInitVol, initVol);
    (void)setRegistryDword(**registry, kCategoryAttenuation, kAttenuationCategory);
    (void)setRegistryString(**registry, kCategorySoundsSound,
                            state.moduleFolder + std::u16string(kSoundFile));

    const std::u16string category(kCategory);
    // The first stop ends any earlier sound of the category; the pause then lets the new one sound
    // for two seconds before the last stop cuts it off.
    stop(category.c_str());
    play(category.c_str(), 0);
    pause(kSoundLength);
    stop(category.c_str());
}

}  // namespace orlavo::runner
