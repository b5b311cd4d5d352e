/*
 * Loads, checks and writes the options dialog's general and SMS pages. load() seeds each settings
 * struct with the page's current values before reading, so a value that cannot be read keeps what
 * the page held. The PIN text is only ever written out, and the destructor overwrites it before
 * clearing.
 */
#include "editor/model/options_pages.h"

#include <algorithm>

#include "core/settings.h"
#include "core/sim_pin.h"

namespace orlavo::editor {

namespace {

void wipe(std::u16string& text) {
    // Zeros are written over the characters first, since clear() alone leaves them in the buffer.
    std::fill(text.begin(), text.end(), u'\0');
    text.clear();
}

}  // namespace

GeneralOptions::~GeneralOptions() {
    wipe(pin);
    wipe(confirm);
}

void GeneralOptions::load(ce::Registry& registry) {
    GeneralSettings general{deleteOutdated ? 1u : 0u, notify ? 1u : 0u, soundType};
    readGeneralSettings(registry, general);
    deleteOutdated = general.deleteOutdated != 0;
    notify = general.notify != 0;
    // Only a stored Notify of exactly 1 makes the sound-type list usable, though any nonzero value
    // turns notify on.
    soundTypeEnabled = general.notify == 1;
    soundType = general.notifySoundType;
    std::uint32_t unlock = simUnlock ? 1 : 0;
    readSimUnlock(registry, unlock);
    simUnlock = unlock != 0;
    pinStored = simPinStored(registry);
}

GeneralOptions::Check GeneralOptions::validate() const {
    if (!simUnlock) return Check::kValid;
    if (pin != confirm) return Check::kPinMismatch;
    // Mismatch is checked first; two empty edits then pass only when a PIN is already stored.
    if (pin.empty() && !pinStored) return Check::kPinMissing;
    return Check::kValid;
}

bool GeneralOptions::store(ce::Registry& registry, const ce::DeviceRoot& device) const {
    bool ok = writeGeneralSettings(
        registry, GeneralSettings{deleteOutdated ? 1u : 0u, notify ? 1u : 0u, soundType});
    // ok is combined after each call, so an earlier failure never skips a later write.
    ok = writeSimUnlock(registry, simUnlock ? 1 : 0) && ok;
    if (!pin.empty() || !confirm.empty()) {
        ok = writeSimPin(registry, device,
                         SimPin(std::u16string_view(pin).substr(0, kPinMaxChars))) &&
             ok;
    }
    return ok;
}

std::vector<std::u16string> soundTypeEntries(std::u16string_view text) {
    text = text.substr(0, 1023);
    std::vector<std::u16string> entries;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(u';', start);
        entries.emplace_back(
            text.substr(start, end == std::u16string_view::npos ? text.npos : end - start));
        if (end == std::u16string_view::npos) break;
        start = end + 1;
    }
    return entries;
}

void SmsOptions::load(ce::Registry& registry) {
    SmsSettings sms{method};
    readSmsSettings(registry, sms);
    method = sms.method;
}

bool SmsOptions::store(ce::Registry& registry) const {
    return writeSmsSettings(registry, SmsSettings{method});
}

}  // namespace orlavo::editor
