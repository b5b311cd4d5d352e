/*
 * Tests starting programs on a device. Each ProcessTest copies the built child program into a
 * fresh TempDevice, starts it with ce::startProcess or ce::shellOpen, and reads back the report
 * file the child leaves in the device folder, found by the child's pid. run() chains these steps:
 * start, wait with a generous timeout, expect exit code 0, then read the report. Other tests cover
 * wait results and exit codes, reaping of children nobody waits for, refused starts with their
 * cause, and a program file that keeps its identity after its folder link is turned elsewhere. The
 * last test checks how commandLine joins argv.
 */
#include "platform/files/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "child_report.h"
#include "platform/base/text.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_device.h"

namespace fs = std::filesystem;
using orlavo::test::awaitChildReport;
using orlavo::test::readChildReport;
using orlavo::test::TempDevice;
using WaitResult = ce::Process::WaitResult;

namespace {

constexpr std::uint32_t kGenerous = 30'000;  // ms; a loaded machine may start programs slowly

class ProcessTest : public ::testing::Test {
  protected:
    void SetUp() override { device.install(DEVICE_FS_CHILD, "Program Files/Test/Child.exe"); }

    // Runs the child to its end and returns its report.
    orlavo::test::ChildReport run(std::u16string_view line) {
        // A failed start or a missing report file yields an empty report after the failed
        // expectation, so callers still get a value to look up.
        auto process = ce::startProcess(device.device(), u"\\Program Files\\Test\\Child.exe", line);
        EXPECT_TRUE(process);
        if (!process) return {};
        EXPECT_EQ(process->wait(kGenerous), WaitResult::Exited);
        EXPECT_EQ(process->exitCode(), 0);
        return readChildReport(device.path(), process->pid()).value_or(orlavo::test::ChildReport{});
    }

    TempDevice device;
};

TEST_F(ProcessTest, TheChildSeesExactlyTheCommandLineString) {
    const std::u16string lines[] = {
        u"",
        u"TIMECHANGE",
        u"/T=\"133497000000000000\" /ID=\"1,2,3\"",
        u"/F=\"\\Program Files\\Orlavo\\orv1A.tmp\" /TEST=\"1\" ",  // trailing blank kept
        u"  leading and   inner blanks",
        u"\"quoted \\\"inner\\\" text\" 'single' $HOME `x` ; | &",
        u"Grüße € \U0001F600",
    };
    for (const auto& line : lines) {
        const auto report = run(line);
        // An empty line passes no argument, so argc is 1, the program name alone. Any other line
        // arrives as exactly one argument, blanks, quotes and shell characters included, so "
        // leading and   inner blanks" gives argc 2.
        EXPECT_EQ(report.at("argc"), line.empty() ? "1" : "2") << ce::toUtf8(line);
        EXPECT_EQ(ce::toUtf16(report.at("line")), line);
        // The child's environment names this device's folder, whatever CE_DEVICE the test process
        // has.
        EXPECT_EQ(report.at("env"), device.path().string());
    }
}

TEST_F(ProcessTest, NoParentDescriptorReachesTheChild) {
    // Descriptors some careless code left inheritable.
    const int file = open("/dev/null", O_RDONLY);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    ASSERT_GE(file, 0);

    // The descriptors stay open through the whole run and are closed only afterwards. The child
    // lists any descriptor it inherited under "fds", which must be empty.
    const auto report = run(u"fds");
    EXPECT_EQ(report.at("fds"), "");

    close(file);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST_F(ProcessTest, WaitReportsTimeoutAndExitCode) {
    auto exiting =
        ce::startProcess(device.device(), u"\\Program Files\\Test\\Child.exe", u"exit=7");
    ASSERT_TRUE(exiting);
    ASSERT_EQ(exiting->wait(kGenerous), WaitResult::Exited);
    EXPECT_EQ(exiting->exitCode(), 7);
    // A second wait after the exit returns Exited at once and keeps the exit code 7.
    EXPECT_EQ(exiting->wait(0), WaitResult::Exited);  // asking again is harmless

    auto sleeping =
        ce::startProcess(device.device(), u"\\Program Files\\Test\\Child.exe", u"sleep=60000");
    ASSERT_TRUE(sleeping);
    // A timeout of 0 only polls, and a timed-out wait leaves exitCode unset.
    EXPECT_EQ(sleeping->wait(0), WaitResult::TimedOut);
    EXPECT_EQ(sleeping->wait(200), WaitResult::TimedOut);
    EXPECT_EQ(sleeping->exitCode(), std::nullopt);
    kill(sleeping->pid(), SIGKILL);
    ASSERT_EQ(sleeping->wait(ce::Process::kInfinite), WaitResult::Exited);
    // A death by signal is reported as 128 plus the signal number: SIGKILL is 9, giving 137.
    EXPECT_EQ(sleeping->exitCode(), 128 + SIGKILL);
}

// Polls for up to 20 seconds. Because the /proc entry stays until the zombie is reaped, its
// removal shows the child was reaped, not merely that it ended.
bool isGone(pid_t pid) {
    // A zombie keeps its /proc entry until it is reaped.
    return orlavo::test::eventually([pid] { return !fs::exists("/proc/" + std::to_string(pid)); },
                                    std::chrono::seconds(20));
}

TEST_F(ProcessTest, ChildrenNobodyWaitsForAreReaped) {
    pid_t detached = -1;
    pid_t dropped = -1;
    {
        auto a = ce::startProcess(device.device(), u"\\Program Files\\Test\\Child.exe", u"");
        auto b = ce::startProcess(device.device(), u"\\Program Files\\Test\\Child.exe", u"");
        ASSERT_TRUE(a && b);
        detached = a->pid();
        dropped = b->pid();
        a->detach();
        // After detach the handle no longer owns the child, so waiting on it fails instead of
        // reaping it.
        EXPECT_EQ(a->wait(0), WaitResult::Failed);
    }  // b is destroyed while its child may still run
    EXPECT_TRUE(isGone(detached));
    EXPECT_TRUE(isGone(dropped));
}

TEST_F(ProcessTest, ManyDetachedChildrenEndingInAnyOrderAreAllReaped) {
    // Some end before the next is handed over, some long after: one waiter serves them all.
    std::vector<pid_t> pids;
    for (int i = 0; i < 12; ++i) {
        const std::u16string line =
            i % 3 == 0 ? u"" : u"sleep=" + ce::toUtf16(std::to_string(50 * i));
        auto child = ce::startProcess(device.device(), u"\\Program Files\\Test\\Child.exe", line);
        ASSERT_TRUE(child);
        pids.push_back(child->pid());
        child->detach();
    }
    for (const pid_t pid : pids) EXPECT_TRUE(isGone(pid)) << pid;
}

struct RefusedStart {
    const char* name;
    std::u16string program;
    std::u16string commandLine;
    ce::Errc cause;
};

TEST_F(ProcessTest, OnlyExecutableFilesStartAndAFailedStartSaysWhy) {
    device.write("My Documents/notes.txt", "text");
    // A relative path with folders is Invalid. A bare name is looked up in \Windows only, so
    // Child.exe, which lies elsewhere, is NotFound. A NUL in the command line is Refused before
    // anything starts.
    const RefusedStart cases[] = {
        {"NotExecutable", u"\\My Documents\\notes.txt", u"", ce::Errc::Refused},
        {"Folder", u"\\My Documents", u"", ce::Errc::Refused},
        {"Missing", u"\\Program Files\\Test\\Missing.exe", u"", ce::Errc::NotFound},
        {"RelativeWithFolders", u"Program Files\\Test\\Child.exe", u"", ce::Errc::Invalid},
        {"OutsideTheDevice", u"\\..\\..\\bin\\sh", u"", ce::Errc::Refused},
        {"BareNameNotInWindows", u"Child.exe", u"", ce::Errc::NotFound},
        {"NulInTheCommandLine", u"\\Program Files\\Test\\Child.exe", std::u16string(u"a\0b", 3),
         ce::Errc::Refused},
    };
    for (const RefusedStart& c : cases) {
        const auto started = ce::startProcess(device.device(), c.program, c.commandLine);
        ASSERT_FALSE(started) << c.name;
        EXPECT_EQ(started.code(), c.cause) << c.name << ": " << started.error().message();
        EXPECT_FALSE(started.error().message().empty()) << c.name;
    }
    // shellOpen gives the same causes as startProcess for a non-executable or missing file.
    EXPECT_EQ(ce::shellOpen(device.device(), u"\\My Documents\\notes.txt", u"").code(),
              ce::Errc::Refused);
    EXPECT_EQ(ce::shellOpen(device.device(), u"\\Program Files\\Test\\Missing.exe", u"").code(),
              ce::Errc::NotFound);
}

TEST_F(ProcessTest, ShellOpenStartsAProgramWithItsParameters) {
    // Installed under \Windows so that the bare name tmail.exe below can find it.
    device.install(DEVICE_FS_CHILD, "Windows/tmail.exe");
    // A program is found in any case, and a bare name in \Windows.
    auto started =
        ce::startProcess(device.device(), u"\\PROGRAM FILES\\test\\CHILD.EXE", u"exit=0");
    ASSERT_TRUE(started);
    EXPECT_EQ(started->wait(kGenerous), WaitResult::Exited);

    // shellOpen does not wait; find the child by the report it leaves.
    ASSERT_TRUE(ce::shellOpen(device.device(), u"tmail.exe", u" -sync"));
    std::optional<orlavo::test::ChildReport> report;
    const auto reported = [&] {
        for (const auto& entry : fs::directory_iterator(device.path())) {
            const std::string name = entry.path().filename().string();
            // Skips the first child's report. substr(7) drops the 7 characters of "report." to get
            // the pid.
            if (name.starts_with("report.") && name != "report." + std::to_string(started->pid())) {
                report = awaitChildReport(device.path(), std::stoi(name.substr(7)));
            }
        }
        return report.has_value();
    };
    ASSERT_TRUE(orlavo::test::eventually(reported, std::chrono::seconds(20)));
    EXPECT_EQ(report->at("line"), " -sync");
    EXPECT_EQ(ce::toUtf16(report->at("module")), u"\\Windows\\tmail.exe");
}

// The program is opened once, beneath fs/, and started from that descriptor: a folder link turned
// outside the device after the program was found cannot make a program outside start.
TEST_F(ProcessTest, AProgramStartsAsFoundWhateverItsFolderLinkPointsToLater) {
    device.install(DEVICE_FS_CHILD, "Program Files/Real/Child.exe");
    fs::create_directories(device.path() / "outside");
    fs::copy_file(DEVICE_FS_CHILD, device.path() / "outside/Child.exe");
    fs::create_directory_symlink("Real", device.fs("Program Files/Link"));
    const auto root = device.root();

    // Opening keeps the path as it was given, in its own case, while the file itself is held open
    // before the link is swapped.
    const auto program = ce::ProgramFile::open(root, u"\\Program Files\\LINK\\child.exe");
    ASSERT_TRUE(program);
    EXPECT_EQ(program->devicePath(), u"\\Program Files\\LINK\\child.exe");
    fs::remove(device.fs("Program Files/Link"));
    fs::create_directory_symlink(device.path() / "outside", device.fs("Program Files/Link"));

    auto started = ce::startProcess(device.device(), *program, u"swapped");
    ASSERT_TRUE(started);
    ASSERT_EQ(started->wait(kGenerous), WaitResult::Exited);
    EXPECT_EQ(started->exitCode(), 0);
    const auto report = readChildReport(device.path(), started->pid());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->at("line"), "swapped");
    // The child finds itself, by its own file, where it really lies.
    EXPECT_EQ(ce::toUtf16(report->at("module")), u"\\Program Files\\Real\\Child.exe");
    EXPECT_EQ(report->at("fds"), "");

    // Looked up again, the link now leads out of the device.
    EXPECT_FALSE(ce::ProgramFile::open(root, u"\\Program Files\\Link\\Child.exe"));
    EXPECT_EQ(ce::startProcess(device.device(), u"\\Program Files\\Link\\Child.exe", u"").code(),
              ce::Errc::Refused);
}

// Only argv[1] onward is joined, with one blank between arguments. Blanks inside an argument are
// kept as they are. So {"prog", "/A=install", "/X=1"} gives "/A=install /X=1", while argc 0 or 1
// gives an empty line.
TEST(CommandLine, JoinsArgumentsWithSingleBlanks) {
    const char* none[] = {"prog"};
    const char* one[] = {"prog", "/T=\"1\"  /ID=\"2\" "};
    const char* typed[] = {"prog", "/A=install", "/X=1"};
    const char* empty[] = {"prog", ""};
    const char* utf8[] = {"prog", "Grüße"};
    EXPECT_EQ(ce::commandLine(1, none), u"");
    EXPECT_EQ(ce::commandLine(0, none), u"");
    EXPECT_EQ(ce::commandLine(2, one), u"/T=\"1\"  /ID=\"2\" ");
    EXPECT_EQ(ce::commandLine(3, typed), u"/A=install /X=1");
    EXPECT_EQ(ce::commandLine(2, empty), u"");
    EXPECT_EQ(ce::commandLine(2, utf8), u"Grüße");
}

}  // namespace
