/*
 * Builds the throw-away engine device that the library tests run against, and the helpers around
 * it. The constructor creates the host folder, creates device.db with the registry schema and
 * copies the built engine library in as Orlavo.dll. The path helpers derive device paths and mutex
 * and event names from the folder name, so a device made with another folder acts as a separate
 * engine. Stores are written through ORVList, notifications are read through the device, which is
 * opened on first use, and EngineChild starts the child program and expects "ready" first.
 */
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <system_error>

#include "core/orv_list.h"
#include "core/store_identity.h"
#include "platform/store/clock.h"
#include "platform/store/device_db.h"
#include "platform/files/device_path.h"
#include "platform/store/registry.h"
#include "platform/base/text.h"
#include "tests/support/open_device.h"

namespace orlavo::test {
namespace {

namespace fs = std::filesystem;

std::u16string utf16(const std::string& text) {
    return ce::toUtf16(text);
}

}  // namespace

// The optional from makeFileTime is dereferenced without a check because the date is fixed.
ce::FileTime deviceStart() {
    return *ce::makeFileTime(2031, 3, 10, 8, 0, 0);
}

// For example, minutesAfterStart(90) adds 90 times kTicksPerMinute to deviceStart(); the tests
// also pass negative minutes to get past times.
ce::FileTime minutesAfterStart(std::int64_t minutes) {
    return deviceStart() + static_cast<ce::FileTime>(minutes) * ce::kTicksPerMinute;
}

// The SMS text carries the uid, so each event's text differs.
ORVItem onceEvent(std::uint32_t uid, ce::FileTime time) {
    ORVItem event;
    event.uid = uid;
    event.occurrenceType = kOnce;
    event.eventTime = time;
    event.startDate = time;
    event.weekDays = 0;
    event.actionType = SEND_SMS;
    event.phone = u"+491701234567";
    event.smsText = u"uid " + utf16(std::to_string(uid));
    return event;
}

// Failures here are only reported; construction goes on, and later steps fail on their own.
EngineDevice::EngineDevice(const std::string& folder) : folder_(folder) {
    fs::create_directories(hostFolder());
    auto db = ce::DeviceDb::open(root_, ce::DeviceDb::OpenMode::Create);
    EXPECT_TRUE(db && ce::Registry::ensureSchema(*db)) << "device.db";
    std::error_code ec;
    // The error_code overload does not throw; a fresh empty temp root means the target does not
    // exist yet.
    fs::copy_file(ENGINE_LIBRARY, hostFolder() / "Orlavo.dll", ec);
    EXPECT_FALSE(ec) << "cannot install " << ENGINE_LIBRARY << ": " << ec.message();
}

std::u16string EngineDevice::folderPath() const {
    return u"\\Program Files\\" + utf16(folder_) + u"\\";
}
std::u16string EngineDevice::libraryPath() const {
    return folderPath() + u"Orlavo.dll";
}
std::u16string EngineDevice::runnerPath() const {
    return folderPath() + utf16(folder_) + u"Util.exe";
}
fs::path EngineDevice::hostFolder() const {
    return root_.fsDir() / "Program Files" / folder_;
}
// The store's device path gives the store mutex, "$CALCULATE" is appended for the calculation
// mutex and "$WAIT" again for the wait mutex.
std::u16string EngineDevice::storeMutexName() const {
    return fileMutexName(folderPath() + u"storage.dat");
}
std::u16string EngineDevice::calculationMutexName() const {
    return storeMutexName() + u"$CALCULATE";
}
std::u16string EngineDevice::waitMutexName() const {
    return calculationMutexName() + u"$WAIT";
}
std::u16string EngineDevice::changeEventName() const {
    return utf16(folder_) + u"PluginChangeEvent";
}

void EngineDevice::setClockToStart() const {
    ASSERT_TRUE(device().clock().set(deviceStart()));
}

// A failing ASSERT here returns only from this helper; the calling test continues, marked failed.
void EngineDevice::writeStore(const std::vector<ORVItem>& events) const {
    ORVList list;
    list.setPath(hostFolder() / "storage.dat");
    for (const ORVItem& event : events) {
        ASSERT_NE(list.append(std::make_unique<ORVItem>(event)), nullptr);
    }
    ASSERT_TRUE(list.save());
}

void EngineDevice::setRegistryDword(ce::RegRoot root, std::u16string_view key,
                                    std::u16string_view name, std::uint32_t value) const {
    auto registry = ce::Registry::open(root_);
    ASSERT_TRUE(registry);
    ASSERT_TRUE(registry->setDword(root, key, name, value));
}

void EngineDevice::setActive(std::uint32_t value) const {
    setRegistryDword(ce::RegRoot::CurrentUser, u"Software\\Mirelant\\Quillon2\\" + utf16(folder_),
                     u"Active", value);
}

std::optional<ce::Library> EngineDevice::load() const {
    return ce::Library::load(root_, libraryPath()).toOptional();
}

ce::NamedEvent EngineDevice::listen() const {
    auto event = ce::NamedEvent::create(root_, changeEventName());
    EXPECT_TRUE(event);
    return std::move(*event);
}

// device_ is mutable, so the const helpers can open the device lazily, and every later call shares
// that one device.
ce::Device& EngineDevice::device() const {
    if (!device_) device_.emplace(openDevice(root_.root()));
    return *device_;
}

// A handle whose trigger cannot be read is skipped without a failure.
std::vector<Notification> EngineDevice::notifications() const {
    std::vector<Notification> result;
    const auto handles = ce::getUserNotificationHandles(device());
    EXPECT_TRUE(handles);
    if (!handles) return result;
    for (const ce::NotificationHandle handle : *handles) {
        if (auto trigger = ce::getUserNotification(device(), handle)) {
            result.push_back({handle, std::move(*trigger)});
        }
    }
    return result;
}

// Only an exact match on the runner path counts, so entries of other applications stay out.
std::vector<Notification> EngineDevice::runnerNotifications() const {
    std::vector<Notification> result;
    for (Notification& notification : notifications()) {
        if (notification.trigger.application == runnerPath()) {
            result.push_back(std::move(notification));
        }
    }
    return result;
}

// The probe names another application, so runnerNotifications never lists it even between set and
// clear.
ce::NotificationHandle EngineDevice::probeHandle() const {
    ce::NotificationTrigger probe;
    probe.type = ce::TriggerType::Event;
    probe.event = ce::SystemEvent::TimeChange;
    probe.application = u"\\Windows\\probe.exe";
    const auto handle = ce::setUserNotification(device(), probe);
    EXPECT_TRUE(handle);
    if (!handle) return 0;
    EXPECT_TRUE(ce::clearUserNotification(device(), *handle));
    return *handle;
}

// The child gets the device root and the library path as UTF-8 arguments, and its first answer
// must be "ready".
EngineChild::EngineChild(const EngineDevice& device, const std::u16string& libraryPath,
                         const std::vector<std::string>& environment)
    : process_({ENGINE_TEST_CHILD, device.path().string(), ce::toUtf8(libraryPath)}, environment) {
    EXPECT_EQ(readLine(), "ready");
}

void EngineChild::send(const std::string& line) {
    ASSERT_TRUE(process_.writeLine(line)) << "the child no longer reads: " << line;
}

}  // namespace orlavo::test
