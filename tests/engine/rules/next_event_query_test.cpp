#include "engine/next_event_query.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/active_set.h"
#include "engine/following_occurrences.h"
#include "event_builders.h"

namespace orlavo {
namespace {

using namespace orlavo::test;

const ce::FileTime kNow = kReference;

TEST(NextEventQuery, NullRecordAnswersZero) {
    EXPECT_EQ(nextEventTime(nullptr, kNow), 0U);
}

TEST(NextEventQuery, PastOnceEventAnswersItsTime) {
    for (std::uint32_t type : {kOnce, kNext24Hours}) {
        const StorageItem e = single(type, at(2009, 4, 20, 9));
        EXPECT_EQ(nextEventTime(&e, kNow), at(2009, 4, 20, 9));
        StorageItem skipped = e;
        skipped.skipNext = 1;
        EXPECT_EQ(nextEventTime(&skipped, kNow), at(2009, 4, 20, 9));
    }
}

TEST(NextEventQuery, SkipNextAnswersTheOccurrenceAfterTheNext) {
    StorageItem e = weekly(kTue | kThu, 1, at(2009, 4, 1));
    EXPECT_EQ(nextEventTime(&e, kNow), at(2009, 4, 28, 9));
    e.skipNext = 1;
    EXPECT_EQ(nextEventTime(&e, kNow), at(2009, 4, 30, 9));
}

// The skip falls on the pending snoozed repetition: the rule's next occurrence is kept.
TEST(NextEventQuery, SkipNextConsumesAPendingSnooze) {
    StorageItem e = weekly(kTue, 1, at(2009, 4, 1));
    e.snoozeTime = at(2009, 4, 27, 10, 40);
    e.snoozeCount = 1;
    e.skipNext = 1;
    EXPECT_EQ(nextEventTime(&e, kNow), at(2009, 4, 28, 9));
    // Without a snooze count the skip still falls on the snooze alone.
    e.snoozeCount = 0;
    EXPECT_EQ(nextEventTime(&e, kNow), at(2009, 4, 28, 9));
}

TEST(NextEventQuery, SnoozedEventAnswersItsSnoozeWhenEarlier) {
    StorageItem e = weekly(kTue, 1, at(2009, 4, 1));
    e.snoozeTime = at(2009, 4, 27, 10, 40);
    e.snoozeCount = 2;
    EXPECT_EQ(nextEventTime(&e, kNow), at(2009, 4, 27, 10, 40));
    e.snoozeTime = at(2009, 4, 27, 10, 0);  // passed
    EXPECT_EQ(nextEventTime(&e, kNow), at(2009, 4, 28, 9));
    e.snoozeTime = at(2009, 4, 29, 9);  // after the next occurrence
    EXPECT_EQ(nextEventTime(&e, kNow), at(2009, 4, 28, 9));

    // A past once event in the snoozed state rings at its snooze only.
    StorageItem once = single(kOnce, at(2009, 4, 27, 10));
    once.snoozeTime = at(2009, 4, 27, 10, 35);
    once.snoozeCount = 1;
    EXPECT_EQ(nextEventTime(&once, kNow), at(2009, 4, 27, 10, 35));
}

TEST(NextEventQuery, NeverNoneForAnExistingEvent) {
    StorageItem e = weekly(0, 1, at(2009, 4, 1));  // no weekday: the rule has nothing
    EXPECT_EQ(nextEventTime(&e, kNow), e.eventTime);
    e.snoozeTime = at(2009, 4, 2, 9);
    EXPECT_EQ(nextEventTime(&e, kNow), at(2009, 4, 2, 9));
    e.skipNext = 1;  // a skip of none is still none; the fallback stands
    EXPECT_EQ(nextEventTime(&e, kNow), at(2009, 4, 2, 9));

    // A snoozed once event whose repetition the skip consumed has nothing ahead: it shows its own
    // time, not the dismissed repetition.
    StorageItem once = single(kOnce, at(2009, 4, 27, 10));
    once.snoozeTime = at(2009, 4, 27, 10, 35);
    once.snoozeCount = 1;
    once.skipNext = 1;
    EXPECT_EQ(nextEventTime(&once, kNow), at(2009, 4, 27, 10));
}

TEST(NextEventQuery, LeavesTheRecordUnchanged) {
    StorageItem e = weekly(kTue, 1, at(2009, 4, 1));
    e.snoozeTime = at(2009, 4, 27, 10, 40);
    e.snoozeCount = 1;
    e.skipNext = 1;
    const StorageItem before = e;
    (void)nextEventTime(&e, kNow);
    EXPECT_EQ(e.skipNext, before.skipNext);
    EXPECT_EQ(e.snoozeTime, before.snoozeTime);
    EXPECT_EQ(e.snoozeCount, before.snoozeCount);
}

// GetActiveEvents: skipped entries take the query's answer, skipped single events none, and the
// nearest group stays as the active set found it.
TEST(ApplySkippedOccurrences, SkippedEntriesMoveAndSingleEventsSortLast) {
    StorageItem skippedOnce = withUid(single(kOnce, at(2009, 4, 27, 12)), 1);
    skippedOnce.skipNext = 1;
    StorageItem skippedWeekly = withUid(weekly(kTue | kThu, 1, at(2009, 4, 1)), 2);
    skippedWeekly.skipNext = 1;
    const StorageItem plain = withUid(monthly(kByDay, 29), 3);  // 29 April 09:00
    const std::vector<StorageItem> store = {skippedOnce, skippedWeekly, plain};
    const std::vector<const StorageItem*> items = {&store[0], &store[1], &store[2]};

    ActiveSet set = computeActiveSet(items, kNow + 1);
    ASSERT_EQ(set.entries.size(), 3U);
    EXPECT_EQ(set.nearest, at(2009, 4, 27, 12));
    EXPECT_EQ(set.nearestCount, 1U);

    applySkippedOccurrences(set, kNow);
    ASSERT_EQ(set.entries.size(), 3U);
    EXPECT_EQ(set.entries[0].uid, 3U);
    EXPECT_EQ(set.entries[0].next, at(2009, 4, 29, 9));
    EXPECT_EQ(set.entries[1].uid, 2U);
    EXPECT_EQ(set.entries[1].next, at(2009, 4, 30, 9));
    EXPECT_EQ(set.entries[2].uid, 1U);
    EXPECT_EQ(set.entries[2].next, ce::kNoTime);
    EXPECT_EQ(set.nearest, at(2009, 4, 27, 12));
    EXPECT_EQ(set.nearestCount, 1U);
}

TEST(FollowingOccurrences, ListsTheRuleAhead) {
    const StorageItem w = weekly(kMon | kFri, 2, at(2009, 4, 13));
    EXPECT_EQ(followingOccurrences(w, kNow, 4),
              (std::vector<ce::FileTime>{at(2009, 5, 1, 9), at(2009, 5, 11, 9), at(2009, 5, 15, 9),
                                         at(2009, 5, 25, 9)}));

    StorageItem skipped = everyNDays(3, at(2009, 4, 10));
    skipped.skipNext = 1;  // 28 April is skipped
    EXPECT_EQ(followingOccurrences(skipped, kNow, 3),
              (std::vector<ce::FileTime>{at(2009, 5, 1, 9), at(2009, 5, 4, 9), at(2009, 5, 7, 9)}));

    const StorageItem leap = yearly(at(2008, 2, 29, 9));
    EXPECT_EQ(followingOccurrences(leap, kNow, 2),
              (std::vector<ce::FileTime>{at(2012, 2, 29, 9), at(2016, 2, 29, 9)}));

    EXPECT_TRUE(followingOccurrences(w, kNow, 0).empty());
}

TEST(FollowingOccurrences, EndsWhenTheRuleHasNoMore) {
    const StorageItem once = single(kOnce, at(2009, 5, 1, 9));
    EXPECT_EQ(followingOccurrences(once, kNow, 5), (std::vector<ce::FileTime>{at(2009, 5, 1, 9)}));
    const StorageItem none = weekly(0, 1, at(2009, 4, 1));
    EXPECT_EQ(followingOccurrences(none, kNow, 5), (std::vector<ce::FileTime>{none.eventTime}));
    // A snoozed repetition comes first, then the rule's own occurrences.
    StorageItem snoozed = weekly(kTue, 1, at(2009, 4, 1));
    snoozed.snoozeTime = at(2009, 4, 27, 10, 40);
    snoozed.snoozeCount = 1;
    EXPECT_EQ(followingOccurrences(snoozed, kNow, 3),
              (std::vector<ce::FileTime>{at(2009, 4, 27, 10, 40), at(2009, 4, 28, 9),
                                         at(2009, 5, 5, 9)}));
}

}  // namespace
}  // namespace orlavo
