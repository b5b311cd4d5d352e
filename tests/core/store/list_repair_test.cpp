// The start-up repairs of a loaded event list: shared identifiers made unique, outdated events
// removed.
#include "core/list_repair.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/byte_io.h"
#include "core/orv_list.h"

namespace orlavo {
namespace {

std::unique_ptr<ORVItem> event(std::uint32_t uid) {
    auto item = std::make_unique<ORVItem>();
    item->uid = uid;
    return item;
}

std::vector<std::uint32_t> uids(const StorageList& list) {
    std::vector<std::uint32_t> out;
    for (const StorageItem& record : list) out.push_back(record.uid);
    return out;
}

// A list loaded from a store that holds records with these uids, as the editor loads it.
void loadList(ORVList& list, const std::vector<std::uint32_t>& stored) {
    ORVList writer;
    for (std::uint32_t uid : stored) ASSERT_NE(writer.append(event(uid)), nullptr);
    const auto bytes = writer.serialize();
    ASSERT_TRUE(bytes.has_value());
    MemoryReader in(*bytes);
    ASSERT_TRUE(list.load(in));
}

struct RepairCase {
    std::vector<std::uint32_t> stored;
    std::uint32_t uidLimit;
    bool changed;
    std::vector<std::uint32_t> repaired;
};

TEST(RepairDuplicateUids, TheLaterOfTwoGetsAFreeIdentifier) {
    const RepairCase cases[] = {
        {{1, 2, 3}, kMaxUid, false, {1, 2, 3}},
        {{5, 5}, kMaxUid, true, {5, 8}},  // the counter stands at 8 after loading two records
        {{3, 1, 3, 1}, kMaxUid, true, {3, 1, 8, 9}},
        {{1, 2, 2, 4}, 4, true, {1, 2, 3, 4}},  // counter past the last identifier: lowest free
        {{1, 1, 2}, 2, false, {1, 1, 2}},       // nothing free: left as it is
    };
    for (const RepairCase& c : cases) {
        ORVList list;
        loadList(list, c.stored);
        list.setUidLimitForTesting(c.uidLimit);
        EXPECT_EQ(repairDuplicateUids(list), c.changed);
        EXPECT_EQ(uids(list), c.repaired);
    }
}

TEST(RepairDuplicateUids, TheCounterMovesOnSoTheNextAppendIsFresh) {
    ORVList list;
    loadList(list, {5, 5});
    ASSERT_TRUE(repairDuplicateUids(list));
    auto* appended = list.append(event(0));
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(appended->uid, 9u);
}

TEST(RenumberRecord, OnlyARecordOfTheList) {
    ORVList list;
    ORVItem stranger;
    EXPECT_FALSE(list.renumber(&stranger));
    EXPECT_FALSE(list.renumber(nullptr));
}

TEST(RemoveOutdated, OnlyPassedOnceAndNext24HourEvents) {
    const ce::FileTime now = *ce::makeFileTime(2026, 5, 10, 12, 0);
    const ce::FileTime past = now - ce::kTicksPerHour;
    const ce::FileTime future = now + ce::kTicksPerHour;
    struct Row {
        std::uint16_t occurrence;
        ce::FileTime eventTime;
        ce::FileTime snoozeTime;
        bool removed;
    };
    const Row rows[] = {
        {kOnce, past, 0, true},    {kOnce, future, 0, false},    {kNext24Hours, past, 0, true},
        {kWeekly, past, 0, false}, {kOnce, past, future, false},  // a snooze still pending keeps it
    };
    ORVList list;
    std::vector<std::uint32_t> kept;
    for (const Row& row : rows) {
        auto item = event(0);
        item->occurrenceType = row.occurrence;
        item->eventTime = row.eventTime;
        item->snoozeTime = row.snoozeTime;
        auto* added = list.append(std::move(item));
        ASSERT_NE(added, nullptr);
        if (!row.removed) kept.push_back(added->uid);
    }
    EXPECT_EQ(removeOutdated(list, now), 2u);
    EXPECT_EQ(uids(list), kept);
}

}  // namespace
}  // namespace orlavo
