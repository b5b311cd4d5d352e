// A FIFO where the store or a test-run file belongs: the runner refuses it and ends, instead of
// waiting in open() for a writer for good while it holds the store's mutex, which kept every
// later runner waiting for its full lock time-out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "runner_device.h"

namespace orlavo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FifoInPlaceTest : public ::testing::Test {
  protected:
    void makeFifo(std::u16string_view devicePath) const {
        std::filesystem::remove(device.host(devicePath));
        ASSERT_EQ(::mkfifo(device.host(devicePath).c_str(), 0600), 0);
    }

    RunnerDevice device;
};

// runRunner waits a bounded time and kills a runner that has not ended by then; its bound lies
// below the store's lock time-out, so a runner kept waiting by a stuck one fails too.
TEST_F(FifoInPlaceTest, AStoreThatIsAFifoFailsTheLoadAndTheNextRunnerDoesNotWait) {
    makeFifo(kStorePath);
    EXPECT_EQ(device.runRunner(scheduledCommandLine(device.now(), "1")), 0);
    EXPECT_THAT(device.trail(), ElementsAre("calculate"));

    std::filesystem::remove(device.host(kStorePath));
    device.saveStore({programEvent(1, u"due")});
    EXPECT_EQ(device.runRunner(scheduledCommandLine(device.now(), "1")), 0);
    EXPECT_THAT(device.trail(), ElementsAre("calculate", "calculate", "program due"));
}

TEST_F(FifoInPlaceTest, ATestRunFileThatIsAFifoPerformsNothing) {
    device.saveStore({programEvent(1, u"stored")});
    const std::u16string file = u"\\Program Files\\Orlavo\\orv0001.tmp";
    makeFifo(file);
    EXPECT_EQ(device.runRunner(u"/F=\"" + file + u"\" /TEST=\"1\" "), 0);
    EXPECT_THAT(device.trail(), IsEmpty());
}

}  // namespace
}  // namespace orlavo::test
