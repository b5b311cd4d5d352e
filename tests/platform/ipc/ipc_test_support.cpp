/*
 * Implements the test helpers. Child runs the program named by IPC_TEST_CHILD on the device root
 * and exchanges single lines with it. startWait polls the process state in /proc until the child
 * really sleeps in its wait.
 */
#include "ipc_test_support.h"

#include <gtest/gtest.h>
#include <time.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/eventually.h"

namespace orlavo::test {
namespace {

// The scheduler state of a process: 'S' while it sleeps in a wait.
char processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces or ')', so the state letter is taken two
    // characters after the last ')'; a missing or short file gives '?'.
    const auto close = content.rfind(')');
    return close == std::string::npos || close + 2 >= content.size() ? '?' : content[close + 2];
}

}  // namespace

std::int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

Child::Child(const std::filesystem::path& root) : process_({IPC_TEST_CHILD, root.string()}) {}

void Child::send(const std::string& line) {
    ASSERT_TRUE(process_.writeLine(line)) << "the child no longer reads: " << line;
}

std::optional<std::string> Child::readLine(std::chrono::milliseconds timeout) {
    return process_.readLine(timeout);
}

std::string Child::call(const std::string& line) {
    send(line);
    for (;;) {
        // Drops any number of "entering" lines, so call also serves blocking commands; with no
        // line after the default 20 s it gives up.
        auto answer = readLine();
        if (!answer) return "<no answer>";
        if (*answer != "entering") return *answer;
    }
}

void Child::startWait(const std::string& line) {
    send(line);
    ASSERT_EQ(readLine().value_or("<no answer>"), "entering");
    // Without this check, the test's next step (a set or a kill) could run before the child has
    // begun its wait.
    ASSERT_TRUE(eventually([this] { return processState(pid()) == 'S'; }, std::chrono::seconds(10)))
        << "child never blocked";
}

int Child::finish() {
    // At the end of its input the child leaves its command loop and returns from main.
    process_.closeInput();
    return process_.waitStatus().value_or(-1);
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

}  // namespace orlavo::test
