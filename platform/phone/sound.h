// Sound: the shell's sound-profile call (ringer on, vibrate or silent for all events) and the
// waveform output devices with their volume. Changes are logged as kind "profile" and "volume".
//
// The device has "Wave Devices" waveform output devices (knob, default 1); those whose bit is set
// in "Wave Open Fails" cannot be opened (phone_state.h).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/files/device_root.h"

namespace ce {

// Events of the sound-profile call; only all events at once are supported.
inline constexpr std::uint32_t SND_EVENT_ALL = 0;
inline constexpr std::uint32_t SND_SOUNDTYPE_ON = 0;
inline constexpr std::uint32_t SND_SOUNDTYPE_FILE = 1;
inline constexpr std::uint32_t SND_SOUNDTYPE_VIBRATE = 2;
inline constexpr std::uint32_t SND_SOUNDTYPE_NONE = 3;

struct SNDFILEINFO {
    char16_t szPathName[260];
    char16_t szDisplayName[260];
    std::uint32_t sstType;
};

inline constexpr std::int32_t SND_E_INVALIDARG = static_cast<std::int32_t>(0x80070057);
inline constexpr std::int32_t SND_E_FAIL = static_cast<std::int32_t>(0x80004005);

// 0 on success. A sound file (SND_SOUNDTYPE_FILE) needs a path.
std::int32_t sndSetSound(const DeviceRoot& root, std::uint32_t event, const SNDFILEINFO& info,
                         bool suppressUi);

inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
inline constexpr std::uint32_t MMSYSERR_NOERROR = 0;
inline constexpr std::uint32_t MMSYSERR_ERROR = 1;
inline constexpr std::uint32_t MMSYSERR_BADDEVICEID = 2;
inline constexpr std::uint32_t MMSYSERR_ALLOCATED = 4;
inline constexpr std::uint32_t WAVERR_BADFORMAT = 32;

struct WAVEFORMATEX {
    std::uint16_t wFormatTag;
    std::uint16_t nChannels;
    std::uint32_t nSamplesPerSec;
    std::uint32_t nAvgBytesPerSec;
    std::uint16_t nBlockAlign;
    std::uint16_t wBitsPerSample;
    std::uint16_t cbSize;
};

std::uint32_t waveOutGetNumDevs(const DeviceRoot& root);

// An open waveform output device; closed when destroyed.
class WaveOut {
  public:
    // MMSYSERR_NOERROR and the device in `out`; MMSYSERR_BADDEVICEID for an unknown id,
    // WAVERR_BADFORMAT for anything but 1 or 2 channels of 8- or 16-bit PCM, MMSYSERR_ALLOCATED
    // for a device that cannot be opened.
    static std::uint32_t open(const DeviceRoot& root, std::uint32_t deviceId,
                              const WAVEFORMATEX& format, std::optional<WaveOut>& out);

    WaveOut(WaveOut&&) noexcept = default;
    WaveOut& operator=(WaveOut&&) noexcept = default;
    WaveOut(const WaveOut&) = delete;
    WaveOut& operator=(const WaveOut&) = delete;
    ~WaveOut() = default;

    std::uint32_t deviceId() const { return id_; }

  private:
    explicit WaveOut(std::uint32_t id) : id_(id) {}
    std::uint32_t id_;
};

// Sets a device's volume by its id (low word left channel, high word right).
std::uint32_t waveOutSetVolume(const DeviceRoot& root, std::uint32_t deviceId,
                               std::uint32_t volume);
// A device's volume; nullopt for an unknown id. A device never set has 0xFFFFFFFF.
std::optional<std::uint32_t> waveOutGetVolume(const DeviceRoot& root, std::uint32_t deviceId);

}  // namespace ce
