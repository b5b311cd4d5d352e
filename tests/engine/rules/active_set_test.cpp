/*
 * Tests computeActiveSet, which takes pointers to stored records and a reference time R and keeps
 * the enabled events that have an occurrence after R. It orders them by next time, then by uid,
 * and records the nearest time and how many entries share it. Also tests mergeSnooze, which
 * chooses between a rule's candidate time and a snooze time. Records come from the event_builders
 * helpers, and times are worked against Monday 27 April 2009 10:30:15.
 */
#include "engine/active_set.h"

#include <gtest/gtest.h>

#include <vector>

#include "event_builders.h"

namespace orlavo {
namespace {

using namespace orlavo::test;

// R as the engine takes it: the current time plus one tick.
const ce::FileTime kR = kReference + 1;

// The result points into items, so the vector must outlive any set built from it; the entries keep
// these pointers, as the check against &store[6] below shows.
std::vector<const StorageItem*> pointers(const std::vector<StorageItem>& items) {
    std::vector<const StorageItem*> out;
    for (const StorageItem& item : items) {
        out.push_back(&item);
    }
    return out;
}

// The uids in the set's order, for comparing the whole order at once.
std::vector<std::uint32_t> uids(const ActiveSet& set) {
    std::vector<std::uint32_t> out;
    for (const ActiveEntry& e : set.entries) {
        out.push_back(e.uid);
    }
    return out;
}

TEST(ActiveSet, OrderAndNearestGroup) {
    StorageItem disabled = withUid(single(kOnce, at(2009, 4, 27, 12)), 1);
    disabled.enabled = 0;
    const std::vector<StorageItem> store = {
        withUid(weekly(kTue, 1, at(2009, 4, 1)), 9),             // 28 April 09:00
        withUid(single(kOnce, at(2009, 4, 28, 9)), 7),           // 28 April 09:00
        withUid(single(kOnce, at(2009, 4, 20, 9)), 2),           // past: left out
        disabled,                                                // disabled: left out
        withUid(monthly(kByDay, 0), 4),                          // 30 April 09:00
        withUid(single(kNext24Hours, at(2009, 4, 27, 20)), 12),  // 27 April 20:00
        withUid(single(kOnce, at(2009, 4, 28, 9)), 3),           // 28 April 09:00
        withUid(weekly(0, 1, at(2009, 4, 1)), 5),                // no weekday: left out
    };
    const ActiveSet set = computeActiveSet(pointers(store), kR);

    // 12 comes first at 20:00 on 27 April; 3, 7 and 9 tie at 28 April 09:00 and keep uid order; 4
    // follows on 30 April. The past uid 2, the disabled uid 1 and uid 5 with no weekday are
    // absent.
    EXPECT_EQ(uids(set), (std::vector<std::uint32_t>{12, 3, 7, 9, 4}));
    EXPECT_EQ(set.nearest, at(2009, 4, 27, 20));
    // Only uid 12 sits at the nearest time.
    EXPECT_EQ(set.nearestCount, 1U);
    EXPECT_EQ(set.entries[1].next, at(2009, 4, 28, 9));
    EXPECT_EQ(set.entries[1].item, &store[6]);
    // Room is reserved for every input record (8) even though only 5 are kept.
    EXPECT_EQ(set.entries.capacity(), store.size());
}

TEST(ActiveSet, TiesInUidOrderFormTheNearestGroup) {
    const std::vector<StorageItem> store = {
        withUid(single(kOnce, at(2009, 5, 1, 9)), 8),
        withUid(single(kOnce, at(2009, 4, 28, 9)), 7),
        withUid(weekly(kTue, 1, at(2009, 4, 1)), 3),
    };
    const ActiveSet set = computeActiveSet(pointers(store), kR);
    // The Tuesday weekly event 3 and once event 7 both land on 28 April 09:00, giving a nearest
    // group of 2; uid 8 on 1 May is not in it.
    EXPECT_EQ(uids(set), (std::vector<std::uint32_t>{3, 7, 8}));
    EXPECT_EQ(set.nearest, at(2009, 4, 28, 9));
    EXPECT_EQ(set.nearestCount, 2U);
}

TEST(ActiveSet, EmptySetHasNoNearestTime) {
    StorageItem disabled = single(kOnce, at(2009, 5, 1, 9));
    disabled.enabled = 0;
    // An empty store, a store with only a disabled event and a store with only a past once event
    // all give no entries, kNoTime and a count of 0.
    for (const std::vector<StorageItem>& store :
         {std::vector<StorageItem>{}, {disabled}, {single(kOnce, at(2009, 4, 1, 9))}}) {
        const ActiveSet set = computeActiveSet(pointers(store), kR);
        EXPECT_TRUE(set.entries.empty());
        EXPECT_EQ(set.nearest, ce::kNoTime);
        EXPECT_EQ(set.nearestCount, 0U);
    }
}

TEST(ActiveSet, SnoozedRepetitionIsArmed) {
    // A past once event snoozed to the future is armed at its snooze time.
    StorageItem once = withUid(single(kOnce, at(2009, 4, 27, 10)), 1);
    // kR is 10:30:15 plus one tick, so a snooze at 10:35 is still ahead of it.
    once.snoozeTime = at(2009, 4, 27, 10, 35);
    once.snoozeCount = 1;
    // A weekly event's snooze comes before its next occurrence and wins.
    StorageItem early = withUid(weekly(kMon, 1, at(2009, 4, 1)), 2);
    early.snoozeTime = at(2009, 4, 27, 10, 40);
    // A snooze already past changes nothing.
    StorageItem stale = withUid(weekly(kTue, 1, at(2009, 4, 1)), 3);
    stale.snoozeTime = at(2009, 4, 27, 10, 0);
    // A snooze later than the next occurrence loses to it.
    StorageItem late = withUid(weekly(kTue, 1, at(2009, 4, 1), 11), 4);
    late.snoozeTime = at(2009, 4, 29, 9);

    const std::vector<StorageItem> store = {once, early, stale, late};
    const ActiveSet set = computeActiveSet(pointers(store), kR);
    // All four are kept; their next times of 10:35, 10:40, 28 April 09:00 and 28 April 11:00
    // already run in uid order.
    ASSERT_EQ(uids(set), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(set.entries[0].next, at(2009, 4, 27, 10, 35));
    EXPECT_EQ(set.entries[1].next, at(2009, 4, 27, 10, 40));
    EXPECT_EQ(set.entries[2].next, at(2009, 4, 28, 9));
    EXPECT_EQ(set.entries[3].next, at(2009, 4, 28, 11));
}

TEST(ActiveSet, SkipNextIsStillArmed) {
    StorageItem skipped = withUid(weekly(kTue, 1, at(2009, 4, 1)), 1);
    skipped.skipNext = 1;
    const std::vector<StorageItem> store = {skipped};
    const ActiveSet set = computeActiveSet(pointers(store), kR);
    ASSERT_EQ(set.entries.size(), 1U);
    // skipNext does not move the armed time: it stays the rule's next occurrence, 28 April 09:00.
    EXPECT_EQ(set.entries[0].next, at(2009, 4, 28, 9));
}

// Every N days may answer R itself, which the set cannot keep; it must then take the next
// occurrence instead of dropping the event.
TEST(ActiveSet, EveryNDaysOccurrenceOnReferenceIsNotLost) {
    // R is exactly 28 April 09:00. Every 3 days from 22 April hits 25 and 28 April, equal to R, so
    // the event moves on to 1 May; every day from 22 April gives 29 April.
    const ce::FileTime r = at(2009, 4, 28, 9);
    const std::vector<StorageItem> store = {withUid(everyNDays(3, at(2009, 4, 22)), 1),
                                            withUid(everyNDays(1, at(2009, 4, 22)), 2)};
    const ActiveSet set = computeActiveSet(pointers(store), r);
    ASSERT_EQ(uids(set), (std::vector<std::uint32_t>{2, 1}));
    EXPECT_EQ(set.entries[0].next, at(2009, 4, 29, 9));
    EXPECT_EQ(set.entries[1].next, at(2009, 5, 1, 9));
}

TEST(ActiveSet, SnoozeMerge) {
    // With R at 1000: a snooze of 0 or one not after R is ignored; a later snooze wins only when
    // it comes before the candidate; a candidate that is none or not after R yields to a future
    // snooze.
    const ce::FileTime r = 1000;
    struct Row {
        ce::FileTime candidate, snooze, expected;
    };
    for (const Row& row :
         {Row{2000, 0, 2000}, Row{2000, 1000, 2000}, Row{2000, 1500, 1500}, Row{2000, 2500, 2000},
          Row{ce::kNoTime, 1500, 1500}, Row{500, 1500, 1500}, Row{1000, 1500, 1500},
          Row{ce::kNoTime, 0, ce::kNoTime}}) {
        EXPECT_EQ(mergeSnooze(row.candidate, row.snooze, r), row.expected)
            << row.candidate << " snoozed to " << row.snooze;
    }
}

}  // namespace
}  // namespace orlavo
