// The phone's contacts, as the personal-information store keeps them: a name and a phone number
// each, in the order they were added. The contact chooser picks from these.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/store/device_db.h"
#include "platform/files/device_root.h"

namespace ce {

struct Contact {
    std::u16string name;
    std::u16string number;
};

std::optional<std::vector<Contact>> readContacts(const DeviceRoot& root);
[[nodiscard]] bool addContact(DeviceDb& db, const Contact& contact);

}  // namespace ce
