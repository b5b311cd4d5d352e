// The single instance across real processes of one device: single_instance_probe plays the
// program that starts.
#include "platform/ui/single_instance.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_device.h"

namespace {

using orlavo::test::ChildProcess;
using orlavo::test::ProgramResult;
using orlavo::test::runProgram;

class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override { device_.makeFolder(".ipc"); }

    // Both helpers pass the device's path and the window name to the probe. startProbe keeps the
    // probe running as a child whose output lines can be read as they arrive and whose input can
    // be closed. runProbe waits for the probe to end and returns its exit code and output.
    std::unique_ptr<ChildProcess> startProbe(const std::string& name = "Orlavo") {
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{SINGLE_INSTANCE_PROBE, device_.path().string(), name});
    }
    ProgramResult runProbe(const std::string& name = "Orlavo") {
        return runProgram({SINGLE_INSTANCE_PROBE, device_.path().string(), name}, device_.folder());
    }

    orlavo::test::TempDevice device_;
};

// The first probe prints "first" and stays. Each later start under the same name prints "second"
// and ends with 0, and the first then reports "activated normal". Two rounds show that the first
// still answers after it has been activated once.
TEST_F(SingleInstanceTest, ASecondStartBringsTheFirstToTheFrontAndEndsWithZero) {
    auto first = startProbe();
    ASSERT_TRUE(first->waitForLine("first"));

    for (int start = 0; start < 2; ++start) {
        const ProgramResult second = runProbe();
        EXPECT_EQ(second.exitCode, 0) << second.err;
        EXPECT_EQ(second.out, "second\n");
        EXPECT_EQ(first->readLine(), "activated normal");
    }

    // Another window's name on the same device is a program of its own.
    const ProgramResult other = runProbe("Help");
    // A start under "Help" prints "first", so a name is claimed separately from "Orlavo", which is
    // still held.
    EXPECT_EQ(other.out, "first\n");
}

TEST_F(SingleInstanceTest, AFirstThatEndsOrDiesLeavesTheNameFree) {
    auto first = startProbe();
    ASSERT_TRUE(first->waitForLine("first"));
    // Closing its input lets the first end on its own, and its exit code must be 0.
    first->closeInput();
    ASSERT_EQ(first->waitExit(), 0);

    auto again = startProbe();
    ASSERT_TRUE(again->waitForLine("first"));
    again->kill();  // leaves its mutex abandoned and its socket file behind

    // The killed probe left an abandoned mutex and a socket file behind, yet the next start must
    // still become first and must also answer a later start.
    auto third = startProbe();
    ASSERT_TRUE(third->waitForLine("first"));
    const ProgramResult second = runProbe();
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(third->readLine(), "activated normal");
}

// All six start without waiting for each other. Reading one line from each tells which one won, so
// whichever wins the race is found.
TEST_F(SingleInstanceTest, OfManyStartsAtOnceExactlyOneIsTheFirst) {
    std::vector<std::unique_ptr<ChildProcess>> probes;
    for (int i = 0; i < 6; ++i) probes.push_back(startProbe());
    ChildProcess* first = nullptr;
    int firsts = 0;
    int seconds = 0;
    for (auto& probe : probes) {
        const auto line = probe->readLine();
        ASSERT_TRUE(line.has_value());
        if (*line == "first") {
            ++firsts;
            first = probe.get();
        }
        if (*line == "second") ++seconds;
    }
    ASSERT_EQ(firsts, 1);
    EXPECT_EQ(seconds, 5);
    // The first answered every later start, and each of those ended with 0.
    for (int i = 0; i < seconds; ++i) EXPECT_EQ(first->readLine(), "activated normal");
    for (auto& probe : probes) {
        // Only the first waits on its input. The seconds end by themselves after activating it, so
        // without closing the first's input its waitExit would not return.
        if (probe.get() == first) probe->closeInput();
        EXPECT_EQ(probe->waitExit(), 0);
    }
}

// Two instances within one process: once one holds the name, the other's tryBecomeFirst gives
// false, and the holder's socket file exists.
TEST_F(SingleInstanceTest, OneProcessCannotClaimTheNameTwice) {
    ceui::SingleInstance one(device_.root(), u"Orlavo");
    ceui::SingleInstance two(device_.root(), u"Orlavo");
    ASSERT_EQ(one.tryBecomeFirst().value(), true);
    EXPECT_EQ(two.tryBecomeFirst().value(), false);
    EXPECT_TRUE(std::filesystem::exists(one.socketPath()));
}

// With no first running, requestActivate waits the 50 ms and then reports NotFound.
TEST_F(SingleInstanceTest, NobodyToActivateIsReportedAfterTheWait) {
    ceui::SingleInstance lone(device_.root(), u"Orlavo");
    const auto status = lone.requestActivate(std::chrono::milliseconds(50));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.code(), ce::Errc::NotFound);
}

}  // namespace
