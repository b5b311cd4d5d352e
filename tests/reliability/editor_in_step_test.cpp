// The editor saves its whole list, which it loaded once, while four runners write back run states
// of their events. It loses none of them: its change listener keeps the list in step through the
// handshake, and its save copies in what arrived while it waited for the file mutex. Lasts
// ORLAVO_STRESS_SECONDS (10 s by default).
#include <gtest/gtest.h>

#include <cstdio>

#include "reliability_device.h"
#include "shared_store.h"
#include "tests/core/locked/locked_test_values.h"

namespace orlavo::reliability {
namespace {

using namespace std::chrono_literals;

TEST(EditorInStep, WholeListSavesKeepEveryRunnersWriteBack) {
    ReliabilityDevice device(DeviceSetup::kBare);
    device.saveStore(sharedStore());
    const auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(stressDuration());
    // The editor saves once more after the runners have ended: its list must hold their last
    // write-backs by then.
    auto editor = device.child("editor-saver", {std::to_string((duration + 1s).count())});
    std::vector<std::unique_ptr<test::ChildProcess>> runners;
    for (int i = 0; i < kRunners; ++i) {
        runners.push_back(
            device.child("runner", {std::to_string(i), std::to_string(duration.count())}));
    }

    const auto patience = duration + 120s;
    std::vector<std::uint32_t> written;
    for (int i = 0; i < kRunners; ++i) {
        const auto line = runners[i]->readLine(patience);
        ASSERT_TRUE(line.has_value()) << "runner " << i << " did not end";
        ASSERT_EQ(line->rfind("done ", 0), 0u) << "runner " << i << ": " << *line;
        written.push_back(static_cast<std::uint32_t>(fieldNumber(fieldsOf(*line), "last")));
        std::printf("[ figures  ] runner %d: %s\n", i, line->c_str());
    }
    const auto line = editor->readLine(patience);
    ASSERT_TRUE(line.has_value()) << "the editor did not end";
    ASSERT_EQ(line->rfind("done ", 0), 0u) << *line;
    std::printf("[ figures  ] editor: %s\n", line->c_str());

    ORVList list;
    ASSERT_TRUE(device.lockedStore().lockedLoad(list));
    const std::vector<ORVItem> records = recordsOf(list);
    ASSERT_EQ(checkSharedStore(records), std::nullopt);
    EXPECT_EQ(saverGeneration(records, 0),
              static_cast<std::uint32_t>(fieldNumber(fieldsOf(*line), "last")));
    for (int i = 0; i < kRunners; ++i) {
        EXPECT_TRUE(test::holdsRunState(*list.find(runnerUid(i)), runnerUid(i), written[i]))
            << "runner " << i;
    }
}

}  // namespace
}  // namespace orlavo::reliability
