// The phone of a new device: radio on and registered, SIM ready (its own PIN "1234", no PIN lock),
// GPRS attached, Wi-Fi and Bluetooth off, the normal sound profile at level 3, the "SMS" store
// with its folders, a few contacts, and the platform's own files "\Windows\OSSVCS.DLL",
// "\Windows\tmail.exe" and the help viewer "\Windows\peghelp.exe" copied from the build.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/store/device_db.h"
#include "platform/files/device_root.h"

namespace orlavo::device {

// The platform files of the phone and where they come from (the running program's folder first,
// then the build's bin/).
struct PhoneFile {
    const char* buildName;
    const char16_t* devicePath;
};
inline constexpr PhoneFile kPhoneFiles[] = {
    {"OSSVCS.DLL", u"\\Windows\\OSSVCS.DLL"},
    {"tmail.exe", u"\\Windows\\tmail.exe"},
    {"peghelp.exe", u"\\Windows\\peghelp.exe"},
};

// The create hook; false when the phone's state cannot be written. A platform file that cannot
// be found is left out (the device then lacks that service), not a failure.
[[nodiscard]] bool createPhone(const ce::DeviceRoot& root, ce::DeviceDb& db);

// Copies the platform files into a device (also to refresh them after a rebuild); false when one
// is missing or cannot be copied.
[[nodiscard]] bool installPhoneFiles(const ce::DeviceRoot& root);

}  // namespace orlavo::device
