/*
 * Creates and drives a simulated device through the cedevice tool and the platform libraries. The
 * constructor creates the device, then installs the package or copies in the engine, depending on
 * the setup. The other members map device paths to host paths, read and write the store, start and
 * stop the service, move the clock, list notifications and log entries, and spawn child roles. The
 * device handle is opened on first use and cached, so the const members share one handle.
 * serviceStarted_ links startService to the stopService call in the destructor.
 */
#include "reliability_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/orv_list.h"
#include "core/store_identity.h"
#include "platform/store/clock.h"
#include "platform/store/device_db.h"
#include "platform/files/device_path.h"
#include "platform/base/text.h"
#include "shared_store.h"
#include "tests/support/device_programs.h"
#include "tests/support/open_device.h"

namespace orlavo::reliability {

namespace {

constexpr long kDefaultStressSeconds = 10;

}  // namespace

// An unset, non-numeric, zero or negative value falls back to 10 seconds; "30" gives 30 s.
std::chrono::seconds stressDuration() {
    const char* text = std::getenv("ORLAVO_STRESS_SECONDS");
    const long seconds = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : kDefaultStressSeconds);
}

// Only a duration above the default counts: ORLAVO_STRESS_SECONDS=10 is a plain run, 11 is a
// stress run.
bool isStressRun() {
    return stressDuration() > std::chrono::seconds(kDefaultStressSeconds);
}

// Setup failures are recorded with ADD_FAILURE, since a constructor cannot use ASSERT. A failed
// create skips the rest of the setup.
ReliabilityDevice::ReliabilityDevice(DeviceSetup setup) : root_(folder_.path() / "dev") {
    const auto created = cedevice({"create", dir()});
    if (created.exitCode != 0) {
        ADD_FAILURE() << "cedevice create failed: " << created.err;
        return;
    }
    if (setup == DeviceSetup::kInstalled) {
        const auto installed = cedevice({"install", dir(), "--from", BIN_DIR});
        if (installed.exitCode != 0) ADD_FAILURE() << "cedevice install failed: " << installed.err;
        // The installation starts the runner once; a test begins when it has ended.
        if (!eventually([&] { return !test::programOfDeviceRuns(root_.fsDir()); },
                        std::chrono::seconds(60))) {
            ADD_FAILURE() << "the runner started by the installation did not end";
        }
    } else {
        // kBare and kEngineOnly both get an empty product folder here; kEngineOnly then receives
        // the engine below.
        std::filesystem::create_directories(host(kProductFolder));
    }
    if (setup == DeviceSetup::kEngineOnly) {
        std::filesystem::copy_file(std::filesystem::path(BIN_DIR) / "Orlavo.dll",
                                   host(kEngineDevicePath));
    }
}

ReliabilityDevice::~ReliabilityDevice() {
    if (serviceStarted_) stopService();
}

std::filesystem::path ReliabilityDevice::host(std::u16string_view devicePath) const {
    // A device path that cannot be mapped gives an empty host path instead of an error.
    return ce::toHostPath(root_, devicePath).value_or(std::filesystem::path());
}

StoreIdentity ReliabilityDevice::storeIdentity() const {
    // value() throws if no identity can be formed for the store path.
    return StoreIdentity::at(root_, kStoreDevicePath).value();
}

ce::Device& ReliabilityDevice::device() const {
    // device_ is mutable so that const members can open the device on their first call; later
    // calls reuse the same handle.
    if (!device_) device_.emplace(test::openDevice(root_.root()));
    return *device_;
}

LockedStore ReliabilityDevice::lockedStore(std::uint32_t lockTimeoutMs) const {
    return LockedStore(storeIdentity(), device(), lockTimeoutMs);
}

void ReliabilityDevice::saveStore(const std::vector<ORVItem>& events) const {
    ORVList list;
    fillList(list, events);
    // A failed ASSERT here returns only from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(lockedStore().lockedSave(list));
}

std::vector<std::uint8_t> ReliabilityDevice::storeBytes() const {
    std::error_code ec;
    // The error_code overload keeps a missing folder from throwing. A directory at the path also
    // yields empty bytes.
    if (!std::filesystem::is_regular_file(host(kStoreDevicePath), ec)) return {};
    std::ifstream in(host(kStoreDevicePath), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void ReliabilityDevice::writeFile(std::u16string_view devicePath,
                                  const std::vector<std::uint8_t>& bytes) const {
    // trunc replaces any earlier contents of the file.
    std::ofstream out(host(devicePath), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << ce::toUtf8(devicePath);
}

test::ProgramResult ReliabilityDevice::run(const std::vector<std::string>& args) const {
    return test::runProgram(args, folder_.path());
}

test::ProgramResult ReliabilityDevice::cedevice(std::vector<std::string> args) const {
    // The tool's path is put in front of the arguments, and the program runs in the scratch
    // folder.
    args.insert(args.begin(), CEDEVICE);
    return run(args);
}

pid_t ReliabilityDevice::startService() {
    const auto started = cedevice({"start", dir()});
    EXPECT_EQ(started.exitCode, 0) << started.err;
    // Set even when the start failed, so the destructor still tries to stop the service.
    serviceStarted_ = true;
    const auto at = started.out.find("pid ");
    // Reads the number after "pid " in the tool's output, so "started pid 4321" gives 4321. The
    // result is 0 when there is no such number, which callers check with ASSERT_GT.
    return at == std::string::npos ? 0 : std::atoi(started.out.c_str() + at + 4);
}

void ReliabilityDevice::stopService() {
    const auto stopped = cedevice({"stop", dir()});
    EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
    serviceStarted_ = false;
}

ce::FileTime ReliabilityDevice::now() const {
    return device().clock().localNow();
}

void ReliabilityDevice::setClock(ce::FileTime localNow) const {
    ASSERT_TRUE(device().clock().set(localNow));
}

bool ReliabilityDevice::programRuns() const {
    return test::programOfDeviceRuns(root_.fsDir());
}

std::vector<NotificationEntry> ReliabilityDevice::notifications() const {
    std::vector<NotificationEntry> entries;
    // A failed handle list is flagged and then treated as empty. Handles whose trigger cannot be
    // read are skipped.
    auto handles = ce::getUserNotificationHandles(device());
    EXPECT_TRUE(handles);
    for (const auto handle :
         std::move(handles).toOptional().value_or(std::vector<ce::NotificationHandle>{})) {
        if (auto trigger = ce::getUserNotification(device(), handle)) {
            entries.push_back({handle, std::move(*trigger)});
        }
    }
    return entries;
}

std::vector<NotificationEntry> ReliabilityDevice::runnerNotifications() const {
    std::vector<NotificationEntry> entries;
    for (auto& entry : notifications()) {
        // The application path is compared without regard to case.
        if (ce::equalsIgnoreCase(entry.trigger.application, kRunnerDevicePath)) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

ce::NotificationHandle ReliabilityDevice::probeHandle() const {
    ce::NotificationTrigger probe;
    probe.type = ce::TriggerType::Time;
    probe.application = u"\\Windows\\probe.exe";
    // The probe is set a year after the device's current time and cleared at once. The function
    // returns its handle, or 0 if setting it failed.
    probe.start = ce::fileTimeToSystemTime(now() + 365 * ce::kTicksPerDay);
    const auto handle = ce::setUserNotification(device(), probe);
    EXPECT_TRUE(handle);
    if (handle) {
        EXPECT_TRUE(ce::clearUserNotification(device(), *handle));
    }
    return handle ? *handle : 0;
}

std::vector<ce::LogEntry> ReliabilityDevice::log(std::string_view kind) const {
    // A database that cannot be opened, or a log that cannot be read, is flagged and yields no
    // entries. An empty kind keeps every entry.
    const auto db = ce::DeviceDb::open(root_);
    auto entries = db ? ce::readLog(*db) : std::nullopt;
    EXPECT_TRUE(entries.has_value());
    std::vector<ce::LogEntry> found;
    for (auto& entry : entries.value_or(std::vector<ce::LogEntry>{})) {
        if (kind.empty() || entry.kind == kind) found.push_back(std::move(entry));
    }
    return found;
}

std::unique_ptr<test::ChildProcess> ReliabilityDevice::child(
    const std::string& role, const std::vector<std::string>& args) const {
    // The command line is the child binary, the role, the device folder, then the extra arguments.
    std::vector<std::string> all = {RELIABILITY_CHILD, role, dir()};
    all.insert(all.end(), args.begin(), args.end());
    auto process = std::make_unique<test::ChildProcess>(all);
    EXPECT_TRUE(process->started()) << role;
    return process;
}

// Splits the line on whitespace and skips words without '='. "done saved=3 x" gives {saved: "3"};
// a repeated key keeps its last value.
std::map<std::string, std::string> fieldsOf(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
        const auto equals = word.find('=');
        if (equals != std::string::npos) fields[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return fields;
}

long fieldNumber(const std::map<std::string, std::string>& fields, const std::string& key) {
    const auto found = fields.find(key);
    // A missing key gives -1; a value that is not a number gives 0 through strtol.
    return found == fields.end() ? -1 : std::strtol(found->second.c_str(), nullptr, 10);
}

ORVItem programEvent(std::uint32_t uid, ce::FileTime time, std::u16string program,
                     std::u16string parameters) {
    ORVItem event;
    event.uid = uid;
    event.occurrenceType = kOnce;
    event.eventTime = time;
    // For a once event, the start date is the same moment as the event time.
    event.startDate = time;
    event.actionType = RUN_PROGRAM;
    event.program = std::move(program);
    event.parameters = std::move(parameters);
    return event;
}

}  // namespace orlavo::reliability
