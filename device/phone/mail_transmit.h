// What the mail program "\Windows\tmail.exe" does when started with " -sync": it transmits every
// message waiting in an Outbox and logs each as kind "sms" with "via" "messaging-store".
#pragma once

#include <optional>

#include "platform/files/device_root.h"

namespace orlavo::device {

// The number of messages transmitted; nullopt when the store cannot be used.
std::optional<int> transmitOutbox(const ce::DeviceRoot& root);

}  // namespace orlavo::device
