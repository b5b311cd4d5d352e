/*
 * Runs the orlavoctl executable as a child process and collects its exit code, stdout and stderr.
 * It also prepares what the tests run that executable against: store files written through
 * ORVList, byte copies of files, and throw-away devices made by createDevice. Each device gets the
 * product folder, gets the engine when the build defines ENGINE_PATH, and has its clock set to a
 * given time. Several helpers record a gtest failure and then return a default value, so the
 * caller goes on.
 */
#include "cli_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "core/orv_list.h"
#include "device/create/create_device.h"
#include "platform/store/clock.h"
#include "platform/notify/notifications.h"
#include "tests/support/file_contents.h"
#include "tests/support/open_device.h"

namespace orlavo::test {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ctlCommand(const std::vector<std::string>& args) {
    std::vector<std::string> command = {ORLAVOCTL_PATH};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

}  // namespace

// allow_exceptions is false, so bad text gives a discarded value instead of throwing; the failure
// is recorded, and that value is still returned.
nlohmann::json CtlResult::json() const {
    const auto parsed = nlohmann::json::parse(out, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << out << err;
    return parsed;
}

CtlResult runCtl(const std::vector<std::string>& args) {
    CtlProcess process(args);
    return process.finish();
}

// output_ is declared before program_, so the temporary folder already exists when the program
// starts and writes its captured output there.
CtlProcess::CtlProcess(const std::vector<std::string>& args)
    : program_(ctlCommand(args), output_.path()) {}

CtlResult CtlProcess::finish() {
    ProgramResult result = program_.wait();
    return CtlResult{result.exitCode, std::move(result.out), std::move(result.err)};
}

// Text that does not parse fails the test and gives 0.
ce::FileTime at(const char* text) {
    const auto time = ce::parseDeviceTime(text);
    EXPECT_TRUE(time.has_value()) << text;
    return time.value_or(0);
}

ORVItem record(std::uint32_t uid) {
    ORVItem item;
    item.uid = uid;
    return item;
}

// A refused append (null) returns from the function before anything is saved, so the file is
// written only when every record went in.
void saveStore(const fs::path& file, const std::vector<ORVItem>& records) {
    ORVList list;
    for (const auto& item : records)
        ASSERT_NE(list.append(std::make_unique<ORVItem>(item)), nullptr);
    list.setPath(file);
    ASSERT_TRUE(list.save());
}

std::vector<std::uint8_t> readBytes(const fs::path& file) {
    const std::string text = readFile(file);
    return {text.begin(), text.end()};
}

// Truncates first, so the file ends up holding exactly the given bytes.
void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
}

TestDevice::TestDevice(ce::FileTime now) : dir_((folder_.path() / "device").string()) {
    std::string error;
    EXPECT_TRUE(device::createDevice(dir_, error)) << error;
    const fs::path product = fs::path(dir_) / "fs" / "Program Files" / "Orlavo";
    fs::create_directories(product);
#ifdef ENGINE_PATH
    // Only builds that define ENGINE_PATH copy the engine; hasEngine answers from the same macro.
    fs::copy_file(ENGINE_PATH, product / "Orlavo.dll");
#endif
    EXPECT_TRUE(openDevice(root().root()).clock().set(now));
}

fs::path TestDevice::storeFile() const {
    return fs::path(dir_) / "fs" / "Program Files" / "Orlavo" / "storage.dat";
}

bool TestDevice::hasEngine() {
#ifdef ENGINE_PATH
    return true;
#else
    return false;
#endif
}

// Only time triggers are listed. A failed handle query gives an empty list after a recorded
// failure, and a start time that does not convert is listed as 0.
std::vector<ce::FileTime> TestDevice::armedTimes() const {
    std::vector<ce::FileTime> times;
    ce::Device device = openDevice(root().root());
    auto handles = ce::getUserNotificationHandles(device);
    EXPECT_TRUE(handles) << handles.error().message();
    for (const auto handle :
         std::move(handles).toOptional().value_or(std::vector<ce::NotificationHandle>{})) {
        const auto trigger = ce::getUserNotification(device, handle);
        if (!trigger || trigger->type != ce::TriggerType::Time) continue;
        times.push_back(ce::systemTimeToFileTime(trigger->start).value_or(0));
    }
    return times;
}

}  // namespace orlavo::test
