// A device root belongs to the user who made it: its folders are 0700, its files 0600 (programs
// 0700), so no other local user can read the phone's messages and contacts or take a lock on its
// files that would stall the device's programs.
#pragma once

#include <string>

#include "platform/base/result.h"

#include "platform/files/device_root.h"

namespace ce {

// From now on, files and folders that this process creates are private to its user (umask 077).
// Every program that works on a device sets it before it creates anything there.
void keepNewFilesPrivate();

// Claims an existing device root for the process: refuses a root that belongs to another user,
// makes one that others can reach private again (the root, and when anything at its top was open
// to others, every file and folder below it; links are left as they are) and says so once on
// stderr, and keeps the process's new files private. Refused when the root belongs to another
// user; Io when it cannot be read or made private. The error's message is one whole sentence.
Status claimDeviceRoot(const DeviceRoot& root);

}  // namespace ce
