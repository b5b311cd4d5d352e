// A test run started by the editor on a device: the runner performs the event at once from the
// "orv" file, deletes the file and leaves the store and the engine alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/test_run_file.h"
#include "editor/model/test_run.h"
#include "platform/files/device_files.h"
#include "runner_device.h"
#include "tests/support/eventually.h"

namespace orlavo::editor {
namespace {

using orlavo::test::kOrlavoFolder;

TEST(TestRunOnADevice, TheRunnerPerformsTheEventAtOnceWithoutTheStore) {
    orlavo::test::RunnerDevice device;
    device.saveStore({orlavo::test::programEvent(1, u"stored")});
    const std::string storeBefore = device.storeBytes();

    ORVItem event = orlavo::test::programEvent(7, u"tested");
    const auto started = startTestRun(device.device(), kOrlavoFolder, event);
    ASSERT_TRUE(started.ok()) << started.error().message();

    const auto performed = [&] {
        const auto trail = device.trail();
        return std::find(trail.begin(), trail.end(), "program tested") != trail.end();
    };
    ASSERT_TRUE(orlavo::test::eventually(performed));
    // The runner deletes its file once it has read it; nothing else was performed or re-armed.
    EXPECT_TRUE(orlavo::test::eventually(
        [&] { return ce::findFiles(device.root(), kOrlavoFolder, u"orv*").empty(); }));
    EXPECT_EQ(device.storeBytes(), storeBefore);
    EXPECT_EQ(device.count("program stored"), 0u);
    EXPECT_EQ(device.count("calculate"), 0u);
}

TEST(TestRunOnADevice, NothingStartsWithoutTheFolder) {
    orlavo::test::RunnerDevice device;
    ORVItem event = orlavo::test::programEvent(7, u"tested");
    EXPECT_FALSE(startTestRun(device.device(), u"\\Missing\\", event).ok());
}

}  // namespace
}  // namespace orlavo::editor
