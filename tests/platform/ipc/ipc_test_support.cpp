#include "ipc_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace orlavo::test {
namespace {

std::filesystem::path makeTempRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orlavo-ipc-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return {};
    }
    std::filesystem::create_directory(std::filesystem::path(pattern) / ".ipc");
    return pattern;
}

// The scheduler state of a process: 'S' while it sleeps in a wait.
char processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = content.rfind(')');
    return close == std::string::npos || close + 2 >= content.size() ? '?' : content[close + 2];
}

}  // namespace

TempDeviceRoot::TempDeviceRoot() : device_(makeTempRoot()) {}

TempDeviceRoot::~TempDeviceRoot() {
    std::error_code ignored;
    if (!path().empty()) std::filesystem::remove_all(path(), ignored);
}

std::int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

Child::Child(const std::filesystem::path& root) {
    // A child that died must fail the test, not kill it with SIGPIPE on the next command.
    ::signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string program = IPC_TEST_CHILD;
    const std::string rootText = root.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(rootText.c_str()),
                    nullptr};
    const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    if (rc != 0) {
        pid_ = -1;
        ADD_FAILURE() << "posix_spawn failed: " << rc;
    }
}

Child::~Child() {
    kill();
    if (toChild_ >= 0) ::close(toChild_);
    if (fromChild_ >= 0) ::close(fromChild_);
}

void Child::send(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(toChild_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

std::optional<std::string> Child::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const auto end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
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

std::string Child::call(const std::string& line) {
    send(line);
    for (;;) {
        auto answer = readLine();
        if (!answer) return "<no answer>";
        if (*answer != "entering") return *answer;
    }
}

void Child::startWait(const std::string& line) {
    send(line);
    ASSERT_EQ(readLine().value_or("<no answer>"), "entering");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (processState(pid_) != 'S') {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "child never blocked";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Child::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

int Child::finish() {
    if (pid_ <= 0) return -1;
    // At the end of its input the child leaves its command loop and returns from main.
    ::close(toChild_);
    toChild_ = -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

}  // namespace orlavo::test
