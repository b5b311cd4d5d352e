/*
 * Plays and stops category event sounds: reads the category's registry values, marks the playing
 * category in the phone state and logs each action. Play and stop share kSoundPlaying: play
 * overwrites it, so only the last played category counts as playing, and stop removes it only when
 * the names match without regard to case.
 */
#include "platform/phone/event_sound.h"

#include "platform/phone/phone_state.h"
#include "platform/base/text.h"

namespace ce {

namespace {

std::u16string soundsKey(std::u16string_view category) {
    return u"ControlPanel\\Sounds\\" + std::u16string(category);
}

std::u16string categoryKey(std::u16string_view category) {
    return u"ControlPanel\\SoundCategories\\" + std::u16string(category);
}

}  // namespace

std::int32_t playEventSound(const DeviceRoot& root, std::u16string_view category,
                            std::uint32_t flags) {
    if (category.empty()) return kEventSoundError;
    auto phone = PhoneState::open(root);
    if (!phone) return kEventSoundError;
    Registry& reg = phone->registry();
    const auto script = reg.getString(RegRoot::CurrentUser, categoryKey(category), u"Script");
    const auto sound = reg.getString(RegRoot::CurrentUser, soundsKey(category), u"Sound");
    // A category needs at least one of Script and Sound; either one alone is enough to play.
    if (!script && !sound) return kEventSoundError;
    nlohmann::json fields{{"action", "play"}, {"category", toUtf8(category)}, {"flags", flags}};
    if (script) fields["script"] = toUtf8(*script);
    if (sound) fields["sound"] = toUtf8(*sound);
    // InitVol and AttenuationCategory are optional and reach the log only when present.
    if (const auto v = reg.getDword(RegRoot::CurrentUser, categoryKey(category), u"InitVol")) {
        fields["volume"] = *v;
    }
    if (const auto a =
            reg.getDword(RegRoot::CurrentUser, categoryKey(category), u"AttenuationCategory")) {
        fields["attenuationCategory"] = *a;
    }
    // The playing mark is written before the log, and a failed log still returns 0.
    if (!phone->setText(kSoundPlaying, toUtf8(category))) return kEventSoundError;
    (void)phone->log("sound", fields);
    return 0;
}

std::int32_t stopEventSounds(const DeviceRoot& root, std::u16string_view category) {
    auto phone = PhoneState::open(root);
    if (!phone) return kEventSoundError;
    const auto playing = phone->text(kSoundPlaying);
    // A stop for another category, or with nothing playing, changes nothing and succeeds.
    if (!playing || !equalsIgnoreCase(toUtf16(*playing), category)) return 0;
    if (!phone->removeValue(kSoundPlaying)) return kEventSoundError;
    (void)phone->log("sound", {{"action", "stop"}, {"category", toUtf8(category)}});
    return 0;
}

}  // namespace ce
