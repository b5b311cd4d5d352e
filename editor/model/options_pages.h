// The options dialog's two pages as plain state: loaded from the settings, checked, and stored.
//
// The SIM PIN is a user secret and the editor never unseals it: both PIN edits start empty and
// the page only knows whether a PIN is stored. Done with both edits empty keeps the stored PIN;
// entries replace it. The text of the edits is wiped when the page goes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/registry_access.h"
#include "platform/files/device_root.h"
#include "platform/store/registry.h"

namespace orlavo::editor {

// The PIN edits take at most this many characters.
inline constexpr std::size_t kPinMaxChars = 16;

class GeneralOptions {
  public:
    GeneralOptions() = default;
    GeneralOptions(const GeneralOptions&) = delete;
    GeneralOptions& operator=(const GeneralOptions&) = delete;
    ~GeneralOptions();

    // "Delete Outdated", "Notify", "NotifySoundType", "SIM Unlock", and whether a PIN is stored.
    // A value that cannot be read keeps what the page holds (0 at first).
    void load(ce::Registry& registry);

    bool deleteOutdated = false;
    bool notify = false;
    std::uint32_t soundType = 0;
    bool simUnlock = false;
    bool pinStored = false;
    std::u16string pin;      // the PIN edit
    std::u16string confirm;  // the confirmation edit

    // The sound-type list starts usable only when "Notify" is exactly 1 and then follows the
    // notification box; the PIN edits are usable only while SIM unlocking is on.
    bool soundTypeEnabled = false;
    void setNotify(bool on) {
        notify = on;
        soundTypeEnabled = on;
    }
    bool pinEditsEnabled() const { return simUnlock; }

    enum class Check {
        kValid,
        kPinMismatch,  // SIM unlocking on and the two entries differ
        kPinMissing,   // SIM unlocking on, no PIN stored and none entered
    };
    Check validate() const;

    // Writes the five settings (the PIN sealed, and only when one was entered: both edits empty
    // keep the stored one). False when a value could not be written. Call after validate().
    [[nodiscard]] bool store(ce::Registry& registry, const ce::DeviceRoot& device) const;
};

// The entries of the sound-type list: the parts of the text separated by ";" (at most 1023
// characters of it).
std::vector<std::u16string> soundTypeEntries(std::u16string_view text);

struct SmsOptions {
    std::uint32_t method = 0;  // 0, 1 or 2: the option button checked
    void load(ce::Registry& registry);
    [[nodiscard]] bool store(ce::Registry& registry) const;
};

}  // namespace orlavo::editor
