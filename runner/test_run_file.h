// The editor's test-run file: a 16-byte calendar time (eight little-endian 16-bit fields, the
// editor writes zeros) followed by event records in the layout of "storage.dat", up to the first
// record that cannot be read.
//
// The runner reads and deletes only a file that the editor makes: one in the runner's own folder
// whose name starts with "orv". "/F=" is outside input, and any other path could make a test run
// read, and then delete, a file that is none of the product's.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/orv_item.h"
#include "platform/files/device_root.h"
#include "platform/base/time.h"

namespace orlavo::runner {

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

}  // namespace orlavo::runner
