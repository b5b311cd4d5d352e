// The editor's test-run file: a 16-byte calendar time (eight little-endian 16-bit fields, the
// editor writes zeros) followed by event records in the layout of "storage.dat", up to the first
// record that cannot be read. The editor writes it and starts the runner on it; the runner reads
// it, performs its events and deletes it.
//
// The runner reads and deletes only a file that the editor makes: one in the runner's own folder
// whose name starts with "orv". "/F=" is outside input, and any other path could make a test run
// read, and then delete, a file that is none of the product's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/orv_item.h"
#include "platform/base/result.h"
#include "platform/base/time.h"
#include "platform/files/device_root.h"

namespace orlavo {

inline constexpr std::u16string_view kTestRunFilePrefix = u"orv";

// True for a path right inside `moduleFolder` (a device path ending in "\") whose name starts with
// "orv", both without regard to case as the device's file names are.
bool isEditorTestRunFile(std::u16string_view path, std::u16string_view moduleFolder);

struct TestRunFile {
    ce::SystemTime eventTime{};
    std::vector<ORVItem> events;  // each with eventTime in its firedTime
};

// nullopt when the file cannot be opened for reading. A header cut short leaves the time zero.
std::optional<TestRunFile> readTestRunFile(const ce::DeviceRoot& device, std::u16string_view path);

// Creates a new empty file "orv<hex>.tmp" in `folder` (a device path ending in "\") under a name
// that no file there holds yet, as the platform's temporary-file naming does; its device path, or
// the cause when no such file can be created.
ce::Result<std::u16string> createTestRunFile(const ce::DeviceRoot& device,
                                             std::u16string_view folder);

// Writes 16 zero bytes (the place of the time, which the runner reads) and then the event as a
// store record into the file at `path`, replacing what it held. Fails with the cause; a file
// that could not be written completely is left as far as it got, for the caller to delete.
ce::Status writeTestRunFile(const ce::DeviceRoot& device, std::u16string_view path,
                            const ORVItem& event);

}  // namespace orlavo
