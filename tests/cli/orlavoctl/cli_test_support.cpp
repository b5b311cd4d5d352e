#include "cli_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/orv_list.h"
#include "device/create/create_device.h"
#include "platform/store/clock.h"
#include "platform/notify/notifications.h"
#include "tests/common/open_device.h"

extern char** environ;

namespace orlavo::test {

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts orlavoctl with stdout and stderr going to files of `folder`.
pid_t spawnCtl(const std::vector<std::string>& args, const fs::path& folder) {
    std::vector<std::string> argv = {ORLAVOCTL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (auto& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (folder / "out").string();
    const std::string err = (folder / "err").string();
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "cannot start " << argv[0];
    return rc == 0 ? pid : -1;
}

int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "orlavoctl-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

nlohmann::json CtlResult::json() const {
    const auto parsed = nlohmann::json::parse(out, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << out << err;
    return parsed;
}

CtlResult runCtl(const std::vector<std::string>& args) {
    CtlProcess process(args);
    return process.finish();
}

CtlProcess::CtlProcess(const std::vector<std::string>& args)
    : pid_(spawnCtl(args, output_.path())) {}

CtlProcess::~CtlProcess() {
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

bool CtlProcess::running() {
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return false;
    }
    return true;
}

CtlResult CtlProcess::finish() {
    CtlResult result;
    if (pid_ <= 0) return result;
    if (!status_) {
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_) status_ = status;
    }
    result.exitCode = status_ ? exitCodeOf(*status_) : -1;
    result.out = readText(output_.path() / "out");
    result.err = readText(output_.path() / "err");
    return result;
}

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

void saveStore(const fs::path& file, const std::vector<ORVItem>& records) {
    ORVList list;
    for (const auto& item : records)
        ASSERT_NE(list.append(std::make_unique<ORVItem>(item)), nullptr);
    list.setPath(file);
    ASSERT_TRUE(list.save());
}

std::vector<std::uint8_t> readBytes(const fs::path& file) {
    const std::string text = readText(file);
    return {text.begin(), text.end()};
}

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
