// The journal of performed occurrences: which occurrence counts as taken on, its file, and the
// entries a save of the store drops (removed events, changed schedules).
#include "core/performed_journal.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/locked_store.h"
#include "locked_test_support.h"
#include "tests/support/file_contents.h"

namespace orlavo {
namespace {

ce::FileTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return ce::makeFileTime(y, mo, d, h, mi).value();
}

StorageItem dailyAt(std::uint32_t uid, int hour) {
    StorageItem e;
    e.uid = uid;
    e.occurrenceType = kEveryNDays;
    e.repeatDays = 1;
    e.eventTime = at(2030, 1, 1, hour);
    return e;
}

struct TakenCase {
    const char* name;
    StorageItem event;
    ce::FileTime occurrence;
    bool taken;
};

void PrintTo(const TakenCase& c, std::ostream* out) {
    *out << c.name;
}

class JournalTaken : public ::testing::TestWithParam<TakenCase> {};

// The journal holds uid 7, daily at 09:00, taken on at 2 June 09:00.
TEST_P(JournalTaken, AnOccurrenceAtOrBeforeTheMarkedOneOfTheSameScheduleIsTaken) {
    Journal journal;
    markTaken(journal, dailyAt(7, 9), at(2030, 6, 2, 9));
    const TakenCase& c = GetParam();
    EXPECT_EQ(alreadyTaken(journal, c.event, c.occurrence), c.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JournalTaken,
    ::testing::Values(TakenCase{"TheSameOccurrence", dailyAt(7, 9), at(2030, 6, 2, 9), true},
                      TakenCase{"AnEarlierOne", dailyAt(7, 9), at(2030, 6, 1, 9), true},
                      TakenCase{"TheNextOne", dailyAt(7, 9), at(2030, 6, 3, 9), false},
                      TakenCase{"AnotherEvent", dailyAt(8, 9), at(2030, 6, 2, 9), false},
                      TakenCase{"AChangedSchedule", dailyAt(7, 10), at(2030, 6, 2, 9), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Journal, OneEntryPerEventAndTheFileKeepsIt) {
    test::TempFolder folder;
    const auto file = folder.path() / kJournalFileName;
    const auto missing = readJournal(file);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty());

    Journal journal;
    markTaken(journal, dailyAt(7, 9), at(2030, 6, 1, 9));
    markTaken(journal, dailyAt(7, 9), at(2030, 6, 2, 9));
    markTaken(journal, dailyAt(9, 9), at(2030, 6, 2, 9));
    EXPECT_EQ(journal.size(), 2u);
    ASSERT_TRUE(writeJournal(file, journal));
    const auto read = readJournal(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, journal);

    // A damaged line is passed over; the others stay.
    std::ofstream(file, std::ios::app) << "garbage\n12 x 3\n";
    const auto again = readJournal(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, journal);
}

TEST(Journal, ASaveDropsRemovedEventsAndChangedSchedules) {
    test::TempStoreDevice device;
    test::saveSampleStore(device);
    ORVList list;
    ASSERT_TRUE(device.store().lockedLoad(list));
    const auto file = journalPathFor(device.storeFile());
    Journal journal;
    for (const StorageItem& event : list) markTaken(journal, event, at(2030, 6, 2, 9));
    ASSERT_EQ(journal.size(), 3u);
    ASSERT_TRUE(writeJournal(file, journal));

    list.remove(list.find(2));
    list.find(3)->eventTime += ce::kTicksPerHour;
    list.find(1)->smsText = u"only the text changed";
    ASSERT_TRUE(device.store().lockedSave(list));

    const auto kept = readJournal(file);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ(kept->begin()->first, 1u);
}

// Fields the store does not keep for a record's type (the monthly block of a weekly event, the
// repeat count of the other rule) read back as their defaults: they are no part of the schedule.
TEST(Journal, AnEventReadBackFromTheStoreIsTheSameSchedule) {
    test::TempStoreDevice device;
    ORVList list;
    auto weekly = std::make_unique<ORVItem>();
    weekly->uid = 5;
    weekly->occurrenceType = kWeekly;
    weekly->eventTime = at(2030, 1, 1, 9);
    weekly->weekDays = 1;  // Monday
    weekly->repeatWeeks = 2;
    weekly->repeatDays = 9;
    weekly->months = 1;
    weekly->monthlyDay = 7;
    const ORVItem inMemory = *weekly;
    ASSERT_TRUE(list.append(std::move(weekly)));
    ASSERT_TRUE(device.store().lockedSave(list));

    Journal journal;
    markTaken(journal, inMemory, at(2030, 6, 3, 9));
    ORVList readBack;
    ASSERT_TRUE(device.store().lockedLoad(readBack));
    ASSERT_NE(readBack.find(5), nullptr);
    EXPECT_TRUE(alreadyTaken(journal, *readBack.find(5), at(2030, 6, 3, 9)));
}

}  // namespace
}  // namespace orlavo
