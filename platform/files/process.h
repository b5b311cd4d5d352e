// Starting the device's programs. A program gets ONE command-line string, as on the platform: it
// is passed as the only argument (argv[1], absent when the string is empty; argv[0] is the
// program's host path), and the program reads it back with commandLine(). The child also gets
// CE_DEVICE=<root> in its environment and none of the parent's descriptors beyond 0-2. Processes
// are started with posix_spawn (never a fork without exec), from a descriptor of the program file
// opened beneath the device's fs/: the path is walked once, so a link swapped in afterwards cannot
// make a program outside the device start. The child's /proc/self/exe is the program's real file.
// Every start is written to the device log of the Device that started it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/base/unique_fd.h"
#include "platform/device/device.h"
#include "platform/files/device_root.h"

namespace ce {

class Process;

// A program file of the device, opened to be started: what starts is this file, whatever happens
// to its path afterwards. Move-only.
class ProgramFile {
  public:
    // The program at a device path (or a bare name in "\Windows", see programPath()). Invalid for
    // a name that is no program path, NotFound when it is missing, Refused when it lies outside
    // the device or is not a regular file.
    static Result<ProgramFile> open(const DeviceRoot& root, std::u16string_view program);

    const std::u16string& devicePath() const { return devicePath_; }

  private:
    friend Result<Process> spawnProcess(const DeviceRoot& root, const ProgramFile& program,
                                        std::u16string_view commandLine);
    ProgramFile() = default;

    UniqueFd fd_;
    std::u16string devicePath_;
    std::string hostPath_;  // the child's argv[0]
};

// A started child process. Move-only; the handle that is destroyed (or detached) while the child
// still runs hands it to a background waiter, so no child is ever left behind as a zombie.
class Process {
  public:
    static constexpr std::uint32_t kInfinite = 0xFFFFFFFF;
    enum class WaitResult { Exited, TimedOut, Failed };

    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    bool valid() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Waits up to timeoutMs (kInfinite: without limit) for the child to end. Exited also when it
    // had ended before; Failed for an empty or detached handle.
    [[nodiscard]] WaitResult wait(std::uint32_t timeoutMs);

    // After Exited: the exit status, or 128 + the signal number for a child killed by a signal.
    std::optional<int> exitCode() const { return exitCode_; }

    // Gives up the handle without waiting; the child is reaped in the background when it ends.
    void detach();

  private:
    friend Result<Process> spawnProcess(const DeviceRoot& root, const ProgramFile& program,
                                        std::u16string_view commandLine);
    Process(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
    void reset();

    pid_t pid_ = -1;
    int pidfd_ = -1;  // becomes readable when the child ends; -1 where the kernel has none
    std::optional<int> exitCode_;
};

// Starts the program at a device path (or a bare name in "\Windows", see programPath()) on the
// device with the given command line. The causes of ProgramFile::open, Refused for a file that may
// not be executed or a command line that holds a NUL, Io (with errno) when the start fails.
Result<Process> startProcess(Device& device, std::u16string_view program,
                             std::u16string_view commandLine);
// Starts a program opened before; the causes as above.
Result<Process> startProcess(Device& device, const ProgramFile& program,
                             std::u16string_view commandLine);

// The shell's "Open" of a file with parameters, as the runner and the editor use it: an
// executable file is started with the parameters as its command line and not waited for. There
// are no document associations on the device, so opening any other file fails (Refused).
Status shellOpen(Device& device, std::u16string_view file, std::u16string_view parameters);

// Our programs' command line from main()'s arguments: empty without arguments, the one argument
// as it is, and several arguments joined with single blanks (so that a person may type the
// arguments without quoting them).
std::u16string commandLine(int argc, const char* const* argv);

}  // namespace ce
