#include "locked_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <thread>

#include "core/orv_list.h"
#include "platform/base/text.h"
#include "tests/common/open_device.h"

extern char** environ;

namespace orlavo::test {

TempStoreDevice::TempStoreDevice() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orlavo-locked-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    path_ = pattern;
    std::filesystem::create_directories(path_ / "fs" / "Program Files" / "Orlavo");
    std::filesystem::create_directories(path_ / ".ipc");
    // Nothing here reads it, but only a folder with one is a device root.
    std::ofstream(path_ / "device.db").flush();
}

TempStoreDevice::~TempStoreDevice() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
    EXPECT_FALSE(error) << "removing " << path_ << ": " << error.message();
}

StoreIdentity TempStoreDevice::identity() const {
    return StoreIdentity::at(root(), ce::toUtf16(kStoreDevicePath)).value();
}

ce::Device& TempStoreDevice::device() const {
    if (!device_) {
        device_.emplace(openDevice(path_));
        device_->clock().setFake(kConversionTime);
    }
    return *device_;
}

LockedStore TempStoreDevice::store(std::uint32_t lockTimeoutMs) const {
    return LockedStore(identity(), device(), lockTimeoutMs);
}

std::vector<std::string> TempStoreDevice::strayFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(storeFile().parent_path())) {
        if (entry.path().filename() != "storage.dat") {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

void saveSampleStore(const TempStoreDevice& device) {
    ORVList list;
    auto monthly = std::make_unique<ORVItem>();
    monthly->occurrenceType = kMonthly;
    monthly->eventTime = kConversionTime;
    monthly->monthlyDay = -3;
    monthly->actionType = SEND_SMS;
    monthly->phone = u"+4917012345;\"Ann\" <+4917099>";
    monthly->smsText = u"monthly text";
    auto weekly = std::make_unique<ORVItem>();
    weekly->occurrenceType = kWeekly;
    weekly->eventTime = kConversionTime;
    weekly->weekDays = 0x15;
    weekly->repeatWeeks = 3;
    weekly->startDate = kConversionTime - 7 * ce::kTicksPerDay;
    weekly->actionType = CALL_FORWARD;
    weekly->cfReason = kForwardNoReply;
    weekly->phone = u"+4930123";
    auto once = std::make_unique<ORVItem>();
    once->eventTime = kConversionTime + ce::kTicksPerDay;
    once->actionType = RUN_PROGRAM;
    once->program = u"\\Windows\\calc.exe";
    once->parameters = u"/x";
    for (auto* record : {monthly.get(), weekly.get(), once.get()}) setRunState(*record, 0, 0);
    ASSERT_NE(list.append(std::move(monthly)), nullptr);
    ASSERT_NE(list.append(std::move(weekly)), nullptr);
    ASSERT_NE(list.append(std::move(once)), nullptr);
    ASSERT_TRUE(device.store().lockedSave(list));
}

StoreChild::StoreChild(const TempStoreDevice& device, const std::vector<std::string>& args) {
    // A child that died must fail the test, not kill it with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed";
        return;
    }
    std::vector<std::string> all = {LOCKED_STORE_CHILD, device.path().string(), kStoreDevicePath};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    fromChild_ = out[0];
    if (rc != 0) {
        pid_ = -1;
        ADD_FAILURE() << "posix_spawn failed: " << rc;
    }
}

StoreChild::~StoreChild() {
    kill();
    if (fromChild_ >= 0) ::close(fromChild_);
}

std::optional<std::string> StoreChild::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const auto end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || fromChild_ < 0) return std::nullopt;
        pollfd pfd{fromChild_, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char chunk[256];
        const ssize_t got = ::read(fromChild_, chunk, sizeof chunk);
        if (got <= 0) return std::nullopt;
        buffered_.append(chunk, static_cast<std::size_t>(got));
    }
}

std::optional<int> StoreChild::waitExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (done < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return exitCode_;
}

void StoreChild::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

}  // namespace orlavo::test
