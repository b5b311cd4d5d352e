#include "engine_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/orv_list.h"
#include "core/store_identity.h"
#include "platform/store/clock.h"
#include "platform/store/device_db.h"
#include "platform/files/device_path.h"
#include "platform/store/registry.h"
#include "platform/base/text.h"
#include "tests/common/open_device.h"

extern char** environ;

namespace orlavo::test {
namespace {

namespace fs = std::filesystem;

fs::path makeTempRoot() {
    std::string pattern = (fs::temp_directory_path() / "orlavo-engine-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    return pattern;
}

std::u16string utf16(const std::string& text) {
    return ce::toUtf16(text);
}

}  // namespace

ce::FileTime deviceStart() {
    return *ce::makeFileTime(2031, 3, 10, 8, 0, 0);
}

ce::FileTime minutesAfterStart(std::int64_t minutes) {
    return deviceStart() + static_cast<ce::FileTime>(minutes) * ce::kTicksPerMinute;
}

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

EngineDevice::EngineDevice(const std::string& folder) : folder_(folder), root_(makeTempRoot()) {
    fs::create_directories(hostFolder());
    auto db = ce::DeviceDb::open(root_, ce::DeviceDb::OpenMode::Create);
    EXPECT_TRUE(db && ce::Registry::ensureSchema(*db)) << "device.db";
    std::error_code ec;
    fs::copy_file(ENGINE_LIBRARY, hostFolder() / "Orlavo.dll", ec);
    EXPECT_FALSE(ec) << "cannot install " << ENGINE_LIBRARY << ": " << ec.message();
}

EngineDevice::~EngineDevice() {
    std::error_code ec;
    fs::remove_all(path(), ec);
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

ce::Device& EngineDevice::device() const {
    if (!device_) device_.emplace(openDevice(root_.root()));
    return *device_;
}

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

std::vector<Notification> EngineDevice::runnerNotifications() const {
    std::vector<Notification> result;
    for (Notification& notification : notifications()) {
        if (notification.trigger.application == runnerPath()) {
            result.push_back(std::move(notification));
        }
    }
    return result;
}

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

EngineChild::EngineChild(const EngineDevice& device, const std::u16string& libraryPath,
                         const std::vector<std::string>& environment) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed";
        return;
    }
    const std::string program = ENGINE_TEST_CHILD;
    const std::string root = device.path().string();
    const std::string library = ce::toUtf8(libraryPath);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(root.c_str()),
                            const_cast<char*>(library.c_str()), nullptr};
    // The given entries replace the test's own of the same name.
    const auto overridden = [&](std::string_view entry) {
        return std::any_of(environment.begin(), environment.end(), [&](const std::string& own) {
            const auto name = own.substr(0, own.find('=') + 1);
            return entry.substr(0, name.size()) == name;
        });
    };
    std::vector<char*> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!overridden(*entry)) envp.push_back(*entry);
    }
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    if (rc != 0) {
        pid_ = -1;
        ADD_FAILURE() << "posix_spawn failed: " << rc;
        return;
    }
    EXPECT_EQ(readLine(), "ready");
}

EngineChild::~EngineChild() {
    if (toChild_ >= 0) ::close(toChild_);
    if (fromChild_ >= 0) ::close(fromChild_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

void EngineChild::send(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(toChild_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

std::optional<std::string> EngineChild::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd poller{fromChild_, POLLIN, 0};
        const int ready = ::poll(&poller, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char chunk[256];
        const ssize_t got = ::read(fromChild_, chunk, sizeof chunk);
        if (got <= 0) return std::nullopt;
        buffered_.append(chunk, static_cast<std::size_t>(got));
    }
}

std::optional<int> EngineChild::waitExit(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace orlavo::test
