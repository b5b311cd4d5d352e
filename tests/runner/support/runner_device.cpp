/*
 * Builds and inspects a throw-away device for the runner tests. The constructor fills the device
 * either through the install tool or by copying built files, and it copies the probe in both
 * cases. Later methods reach the device's files through host paths from host(), and also reach its
 * store through ORVList, its registry, its clock and its log. trail condenses the log into short
 * strings that count tallies. Failures in these helpers are reported through gtest assertions, so
 * a void helper that hits an ASSERT returns early and the test carries on marked failed.
 */
#include "runner_device.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/orv_list.h"
#include "core/registry_access.h"
#include "platform/store/clock.h"
#include "platform/store/device_db.h"
#include "platform/files/device_path.h"
#include "platform/store/registry.h"
#include "platform/base/text.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"

namespace orlavo::test {

namespace {

void copyInto(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::create_directories(to.parent_path());
    // overwrite_existing replaces a file already at the target instead of failing.
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

ORVItem programEvent(std::uint32_t uid, std::u16string parameters) {
    ORVItem event = actionEvent(uid, RUN_PROGRAM);
    event.program = std::u16string(kProbePath);
    event.parameters = std::move(parameters);
    return event;
}

ORVItem actionEvent(std::uint32_t uid, std::uint16_t actionType, std::uint16_t actionParam) {
    ORVItem event;
    event.uid = uid;
    event.occurrenceType = kOnce;
    // Every event built here is a one-time event at the same fixed local time; tests change only
    // the fields they need.
    event.eventTime = *ce::makeFileTime(2030, 1, 1, 12, 0);
    event.actionType = actionType;
    event.actionParam = actionParam;
    return event;
}

std::u16string scheduledCommandLine(ce::FileTime time, std::string_view ids) {
    // For time 123 and ids "1,2" this gives /T="123" /ID="1,2"; the time is written as its decimal
    // number.
    return ce::toUtf16("/T=\"" + std::to_string(time) + "\" /ID=\"" + std::string(ids) + "\"");
}

RunnerDevice::RunnerDevice(Product product) {
    if (product == Product::kInstalledPackage) {
        const ToolResult installed =
            tool({CEDEVICE, "install", path().string(), "--from", BIN_DIR});
        // ADD_FAILURE rather than ASSERT lets the constructor go on, so the probe is still copied.
        if (installed.exitCode != 0) ADD_FAILURE() << "cedevice install failed: " << installed.err;
    } else {
        copyInto(ORLAVO_UTIL, host(kRunnerPath));
        copyInto(ENGINE_STANDIN, host(u"\\Program Files\\Orlavo\\Orlavo.dll"));
    }
    copyInto(PROBE, host(kProbePath));
}

ce::Device& RunnerDevice::device() const { return temp_.device(); }

std::filesystem::path RunnerDevice::host(std::u16string_view devicePath) const {
    // value() throws when the device path can't be mapped, so a bad path fails at once rather than
    // yielding an empty host path.
    return ce::toHostPath(root_, devicePath).value();
}

bool RunnerDevice::exists(std::u16string_view devicePath) const {
    return std::filesystem::exists(host(devicePath));
}

std::optional<std::uint32_t> RunnerDevice::syncUid() const {
    const std::string bytes = readFile(host(kSyncPath));
    // Fewer than 4 bytes gives nullopt; otherwise the first 4 bytes are read little-endian, e.g.
    // 2A 00 00 00 gives 42.
    if (bytes.size() < 4) return std::nullopt;
    return ByteReader::fromLittleEndian<std::uint32_t>(
        reinterpret_cast<const unsigned char*>(bytes.data()));
}

void RunnerDevice::saveStore(const std::vector<ORVItem>& events) const {
    ORVList list;
    for (const ORVItem& event : events) {
        // A failed ASSERT here only returns from saveStore, and save is never reached, so the
        // store file stays as it was.
        ASSERT_NE(list.append(std::make_unique<ORVItem>(event)), nullptr);
    }
    list.setPath(host(kStorePath));
    ASSERT_TRUE(list.save());
}

std::vector<ORVItem> RunnerDevice::loadStore() const {
    ORVList list;
    list.setPath(host(kStorePath));
    EXPECT_TRUE(list.load());
    std::vector<ORVItem> events;
    for (const ORVItem& event : list) events.push_back(event);
    return events;
}

std::string RunnerDevice::storeBytes() const {
    return readFile(host(kStorePath));
}

ce::Process RunnerDevice::startRunner(std::u16string_view commandLine) const {
    auto process = ce::startProcess(device(), kRunnerPath, commandLine);
    EXPECT_TRUE(process) << "cannot start the runner: " << process.error().message();
    return process ? std::move(*process) : ce::Process();
}

std::optional<int> RunnerDevice::runRunner(std::u16string_view commandLine,
                                           std::chrono::seconds timeout) const {
    ce::Process runner = startRunner(commandLine);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout);
    // The timeout in seconds becomes milliseconds for wait, e.g. 120 s becomes 120000.
    if (runner.wait(static_cast<std::uint32_t>(ms.count())) != ce::Process::WaitResult::Exited) {
        // Killed, so that a runner stuck for good holds the store's mutex no longer than the test.
        ::kill(runner.pid(), SIGKILL);
        (void)runner.wait(ce::Process::kInfinite);
        return std::nullopt;
    }
    return runner.exitCode();
}

void RunnerDevice::writeTestRunFile(std::u16string_view devicePath,
                                    const std::vector<ORVItem>& events) const {
    MemoryWriter out;
    // Eight 16-bit zeros make up the 16-byte header that precedes the records.
    for (int field = 0; field < 8; ++field) ASSERT_TRUE(out.writeLe<std::uint16_t>(0));
    for (const ORVItem& event : events) ASSERT_TRUE(event.write(out));
    std::ofstream file(host(devicePath), std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.bytes().data()),
               static_cast<std::streamsize>(out.bytes().size()));
}

std::vector<ce::LogEntry> RunnerDevice::log() const {
    auto db = ce::DeviceDb::open(root_);
    if (!db) return {};
    // A missing database or an unreadable log gives an empty list rather than a failure.
    return ce::readLog(*db).value_or(std::vector<ce::LogEntry>{});
}

std::vector<std::string> RunnerDevice::trail() const {
    std::vector<std::string> entries;
    const std::string runner = ce::toUtf8(kRunnerPath);
    const std::string probe = ce::toUtf8(kProbePath);
    for (const ce::LogEntry& entry : log()) {
        // The runner's own account of each event's outcome is checked where it is the subject.
        if (entry.kind == "event") continue;
        if (entry.kind == "program") {
            const std::string path = entry.fields.value("path", "");
            // Only the probe's starts become "program <arguments>". The runner's own starts are
            // dropped, and any other program keeps the bare kind "program".
            if (path == runner) continue;
            if (path == probe) {
                entries.push_back("program " + entry.fields.value("arguments", ""));
                continue;
            }
        }
        entries.push_back(entry.kind);
    }
    return entries;
}

std::size_t RunnerDevice::count(std::string_view entry) const {
    const auto all = trail();
    // Whole trail entries are compared, so a probe start with empty arguments counts as "program "
    // with its trailing space, not as "program".
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), entry));
}

void RunnerDevice::setDword(std::u16string_view registryPath, std::uint32_t value) const {
    auto registry = ce::Registry::open(root_);
    ASSERT_TRUE(registry.has_value());
    ASSERT_TRUE(setRegistryDword(*registry, registryPath, value));
}

std::optional<std::uint32_t> RunnerDevice::dword(std::u16string_view registryPath) const {
    auto registry = ce::Registry::open(root_);
    if (!registry) return std::nullopt;
    return getRegistryDword(*registry, registryPath);
}

ce::FileTime RunnerDevice::now() const {
    return device().clock().localNow();
}

void RunnerDevice::setClock(ce::FileTime localNow) const {
    ASSERT_TRUE(device().clock().set(localNow));
}

ToolResult RunnerDevice::tool(std::vector<std::string> args,
                              const std::vector<std::string>& environment) const {
    // The program runs in the temporary device's folder, which also holds runProgram's output
    // files.
    const ProgramResult result = runProgram(args, temp_.folder(), environment);
    return ToolResult{result.exitCode, result.out, result.err};
}

}  // namespace orlavo::test
