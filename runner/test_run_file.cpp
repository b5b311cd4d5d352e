/*
 * Checks that a path given for a test run is an editor test-run file, and parses that file into a
 * time and the events to run. readTestRunFile reads the header time, then reads event records
 * until one fails to read, stamping each record with that time.
 */
#include "runner/test_run_file.h"

#include <fcntl.h>

#include <utility>

#include "core/file_io.h"
#include "core/unique_fd.h"
#include "platform/files/device_path.h"
#include "platform/files/file_open.h"
#include "platform/base/text.h"

namespace orlavo::runner {

namespace {

// Reads into a local copy, so a header cut short leaves the caller's time unchanged.
bool readSystemTime(ByteReader& in, ce::SystemTime& time) {
    ce::SystemTime read;
    const bool complete = in.readLe(read.year) && in.readLe(read.month) &&
                          in.readLe(read.dayOfWeek) && in.readLe(read.day) &&
                          in.readLe(read.hour) && in.readLe(read.minute) &&
                          in.readLe(read.second) && in.readLe(read.milliseconds);
    if (complete) time = read;
    return complete;
}

}  // namespace

bool isEditorTestRunFile(std::u16string_view path, std::u16string_view moduleFolder) {
    if (moduleFolder.empty() || !ce::equalsIgnoreCase(ce::parentFolder(path), moduleFolder)) {
        return false;
    }
    const std::u16string name = ce::lastComponent(path);
    return name.size() >= kTestRunFilePrefix.size() &&
           ce::equalsIgnoreCase(std::u16string_view(name).substr(0, kTestRunFilePrefix.size()),
                                kTestRunFilePrefix);
}

std::optional<TestRunFile> readTestRunFile(const ce::DeviceRoot& device, std::u16string_view path) {
    UniqueFd fd = ce::openDeviceFile(device, path, O_RDONLY);
    if (!fd) return std::nullopt;
    FileReader in(std::move(fd));

    TestRunFile file;
    (void)readSystemTime(in, file.eventTime);
    // End of file and a damaged record both end the list; the records already read are kept.
    for (;;) {
        ORVItem event;
        if (!event.read(in)) break;
        event.firedTime = file.eventTime;
        file.events.push_back(std::move(event));
    }
    return file;
}

}  // namespace orlavo::runner
