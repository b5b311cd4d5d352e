/*
 * Keeps the sound profile and per-device waveform volumes in the phone state. Each call reopens
 * PhoneState from the root. The device count comes from the "Wave Devices" knob and bounds every
 * device id passed in. Volumes live in the phone_wave_out table keyed by id. WaveOut only records
 * an id that passed open's checks.
 */
#include "platform/phone/sound.h"

#include "platform/phone/phone_state.h"
#include "platform/base/text.h"

namespace ce {

namespace {

constexpr std::uint32_t kDefaultWaveDevices = 1;
constexpr std::uint32_t kFullVolume = 0xFFFFFFFF;

std::u16string fieldText(const char16_t (&field)[260]) {
    std::u16string text;
    for (const char16_t c : field) {
        if (c == 0) break;
        text += c;
    }
    return text;
}

// Only SND_SOUNDTYPE_NONE reaches the default case from sndSetSound, which rejects types above it.
const char* profileName(std::uint32_t type) {
    switch (type) {
        case SND_SOUNDTYPE_ON:
            return "normal";
        case SND_SOUNDTYPE_FILE:
            return "sound file";
        case SND_SOUNDTYPE_VIBRATE:
            return "vibrate";
        default:
            return "silent";
    }
}

std::uint32_t deviceCount(PhoneState& phone) {
    return phone.knob(kSoundKnobs, u"Wave Devices", kDefaultWaveDevices);
}

}  // namespace

std::int32_t sndSetSound(const DeviceRoot& root, std::uint32_t event, const SNDFILEINFO& info,
                         bool suppressUi) {
    const std::u16string path = fieldText(info.szPathName);
    // Only the all-events call is accepted, and types run from 0 to 3. A path is required just for
    // a sound file; other types may still carry one, which then goes into the log.
    if (event != SND_EVENT_ALL || info.sstType > SND_SOUNDTYPE_NONE ||
        (info.sstType == SND_SOUNDTYPE_FILE && path.empty())) {
        return SND_E_INVALIDARG;
    }
    auto phone = PhoneState::open(root);
    if (!phone || !phone->setValue(kSoundProfile, info.sstType)) return SND_E_FAIL;
    nlohmann::json fields{{"event", "all"},
                          {"soundType", info.sstType},
                          {"profile", profileName(info.sstType)},
                          {"suppressUi", suppressUi}};
    if (!path.empty()) fields["path"] = toUtf8(path);
    (void)phone->log("profile", fields);
    return 0;
}

std::uint32_t waveOutGetNumDevs(const DeviceRoot& root) {
    auto phone = PhoneState::open(root);
    // Reports 0 devices when the phone state cannot be opened.
    return phone ? deviceCount(*phone) : 0;
}

std::uint32_t WaveOut::open(const DeviceRoot& root, std::uint32_t deviceId,
                            const WAVEFORMATEX& format, std::optional<WaveOut>& out) {
    // Cleared first so every failure leaves out empty.
    out.reset();
    auto phone = PhoneState::open(root);
    if (!phone) return MMSYSERR_ERROR;
    if (deviceId >= deviceCount(*phone)) return MMSYSERR_BADDEVICEID;
    if (format.wFormatTag != WAVE_FORMAT_PCM || format.nChannels < 1 || format.nChannels > 2 ||
        (format.wBitsPerSample != 8 && format.wBitsPerSample != 16)) {
        return WAVERR_BADFORMAT;
    }
    const std::uint32_t failing = phone->knob(kSoundKnobs, u"Wave Open Fails");
    // Bit n of the knob refuses device n, e.g. 5 (binary 101) refuses devices 0 and 2. Ids of 32
    // or more have no bit in the mask and are never refused this way.
    if (deviceId < 32 && (failing >> deviceId & 1) != 0) return MMSYSERR_ALLOCATED;
    out = WaveOut(deviceId);
    return MMSYSERR_NOERROR;
}

std::uint32_t waveOutSetVolume(const DeviceRoot& root, std::uint32_t deviceId,
                               std::uint32_t volume) {
    auto phone = PhoneState::open(root);
    if (!phone) return MMSYSERR_ERROR;
    if (deviceId >= deviceCount(*phone)) return MMSYSERR_BADDEVICEID;
    // An upsert inside a write transaction: the first set inserts the row, and later ones
    // overwrite the volume.
    auto tx = phone->db().begin(DeviceDb::TransactionKind::Write);
    auto q = tx ? phone->db().prepare(
                      "INSERT INTO phone_wave_out(id, volume) VALUES (?1, ?2) "
                      "ON CONFLICT(id) DO UPDATE SET volume = excluded.volume")
                : std::nullopt;
    if (!q || !q->bind(1, deviceId) || !q->bind(2, volume) || !q->run() || !tx->commit()) {
        return MMSYSERR_ERROR;
    }
    (void)phone->log("volume", {{"device", deviceId}, {"volume", volume}});
    return MMSYSERR_NOERROR;
}

std::optional<std::uint32_t> waveOutGetVolume(const DeviceRoot& root, std::uint32_t deviceId) {
    auto phone = PhoneState::open(root);
    if (!phone || deviceId >= deviceCount(*phone)) return std::nullopt;
    auto tx = phone->db().begin(DeviceDb::TransactionKind::Read);
    auto q =
        tx ? phone->db().prepare("SELECT volume FROM phone_wave_out WHERE id = ?1") : std::nullopt;
    if (!q || !q->bind(1, deviceId)) return std::nullopt;
    // No row means the volume was never set, so full volume is reported.
    if (q->step() != Query::Step::Row) return kFullVolume;
    return static_cast<std::uint32_t>(q->columnInt64(0));
}

}  // namespace ce
