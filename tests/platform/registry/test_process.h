// Test support shared by the registry and device-creation tests: a temporary folder removed at the
// end of the test, and running a built program (fork+exec) with its output captured.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace orlavo::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orlavo-registry-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ProgramResult {
    int exitCode = -1;  // -1 when the program did not end normally
    std::string out;
    std::string err;
};

// A started program whose output goes to files in `scratch`; wait() collects it.
class RunningProgram {
public:
    RunningProgram(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
        static int counter = 0;
        const auto stem =
            scratch / ("run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        outPath_ = stem.string() + ".out";
        errPath_ = stem.string() + ".err";
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_GT(pid_, 0) << "cannot start " << args[0];
    }
    RunningProgram(RunningProgram&& other) noexcept
        : pid_(other.pid_), outPath_(other.outPath_), errPath_(other.errPath_) {
        other.pid_ = -1;
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram() {
        if (pid_ > 0) (void)wait();
    }

    ProgramResult wait() {
        ProgramResult result;
        if (pid_ <= 0) return result;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        result.out = readFile(outPath_);
        result.err = readFile(errPath_);
        std::error_code ignored;
        std::filesystem::remove(outPath_, ignored);
        std::filesystem::remove(errPath_, ignored);
        return result;
    }

private:
    pid_t pid_ = -1;
    std::string outPath_;
    std::string errPath_;
};

inline ProgramResult runProgram(const std::vector<std::string>& args,
                                const std::filesystem::path& scratch) {
    return RunningProgram(args, scratch).wait();
}

}  // namespace orlavo::test
