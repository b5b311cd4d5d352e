/*
 * Reads, names and writes the editor's test-run file. readTestRunFile takes the 16-byte time, then
 * reads event records until one fails and stamps each with that time. createTestRunFile reserves
 * an unused name by exclusive creation, and writeTestRunFile then truncates that file and fills it
 * with zero time fields and one event. isEditorTestRunFile is the check a path must pass before it
 * is read or deleted.
 */
#include "core/test_run_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <utility>

#include "core/file_io.h"
#include "core/unique_fd.h"
#include "platform/base/text.h"
#include "platform/files/device_path.h"
#include "platform/files/file_open.h"

namespace orlavo {

namespace {

bool readSystemTime(ByteReader& in, ce::SystemTime& time) {
    ce::SystemTime read;
    const bool complete = in.readLe(read.year) && in.readLe(read.month) &&
                          in.readLe(read.dayOfWeek) && in.readLe(read.day) &&
                          in.readLe(read.hour) && in.readLe(read.minute) &&
                          in.readLe(read.second) && in.readLe(read.milliseconds);
    // The time is set only when all eight fields were read, so a cut header leaves the caller's
    // value untouched.
    if (complete) time = read;
    return complete;
}

std::u16string hexName(std::uint16_t number) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string name(kTestRunFilePrefix);
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const unsigned digit = (number >> shift) & 0xF;
        // Leading zero digits are dropped, but the last digit is always written: 0x00A3 gives
        // "orvA3.tmp".
        if (digit != 0 || started || shift == 0) {
            name += kDigits[digit];
            started = true;
        }
    }
    return name + u".tmp";
}

}  // namespace

bool isEditorTestRunFile(std::u16string_view path, std::u16string_view moduleFolder) {
    // Checking the folder first turns away paths in subfolders or anywhere else, whatever their
    // name.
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
    for (;;) {
        ORVItem event;
        // The first record that cannot be read ends the list; the events before it are kept and no
        // error is reported.
        if (!event.read(in)) break;
        event.firedTime = file.eventTime;
        file.events.push_back(std::move(event));
    }
    return file;
}

ce::Result<std::u16string> createTestRunFile(const ce::DeviceRoot& device,
                                             std::u16string_view folder) {
    // The platform starts its unique numbers at an arbitrary point and counts on past names that
    // are taken; 65535 numbers (0 is never used) are every name there is.
    std::random_device seed;
    const auto start = static_cast<std::uint16_t>(seed());
    int lastError = EEXIST;
    for (std::uint32_t step = 0; step < 0xFFFF; ++step) {
        // Numbers stay within 1..65535: with start 65534, step 0 gives 65535 and step 1 gives 1.
        const auto number = static_cast<std::uint16_t>(((start + step) % 0xFFFF) + 1);
        std::u16string path = ce::joinPath(folder, hexName(number));
        UniqueFd fd = ce::openDeviceFile(device, path, O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd) return path;
        lastError = errno;
        // Only a name that is already taken moves on to the next number; any other failure ends
        // the search with its cause.
        if (lastError != EEXIST) break;
    }
    return ce::deviceFileError(folder, lastError);
}

ce::Status writeTestRunFile(const ce::DeviceRoot& device, std::u16string_view path,
                            const ORVItem& event) {
    UniqueFd fd = ce::openDeviceFile(device, path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!fd) return ce::deviceFileError(path, errno);
    FileWriter out(std::move(fd));
    bool written = true;
    // Eight 16-bit zeros fill the 16-byte time that the runner reads first.
    for (int field = 0; field < 8 && written; ++field) written = out.writeLe<std::uint16_t>(0);
    if (written && !event.write(out)) {
        return ce::Error::of(ce::Errc::Invalid, ce::toUtf8(path), "the event cannot be written");
    }
    // A failed close counts as a failed write and reports the writer's error code.
    if (!written || !out.close()) {
        return ce::Error::io(ce::toUtf8(path), out.writeError(), "writing the test-run file");
    }
    return {};
}

}  // namespace orlavo
