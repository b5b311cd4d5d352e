// The schedule page without widgets: what each occurrence type stores and shows, and the check
// that a weekly or monthly event has a day or month ticked.
#include "editor/model/schedule_form.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orlavo::editor {
namespace {

// The optional from ce::makeFileTime is dereferenced unchecked, so every date given to this helper
// must be one that it accepts.
ce::FileTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return *ce::makeFileTime(y, mo, d, h, mi, s);
}

// Maps an occurrence code to its index in kOccurrenceEntries, the position the form's occurrence
// list uses. A code that is not listed gives -1, which the form treats as no selection.
int positionOf(std::uint32_t code) {
    for (std::size_t i = 0; i < std::size(kOccurrenceEntries); ++i) {
        if (kOccurrenceEntries[i].code == code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// In each store case, set adjusts the form after load and expect checks the item after store. Both
// are captureless lambdas, so they convert to these function pointers.
struct StoreCase {
    const char* name;
    std::uint32_t type;
    void (*set)(ScheduleForm&);
    void (*expect)(const StorageItem&);
};

// The fixed now passed to store; its 45 seconds show that stored times drop their seconds.
const ce::FileTime kNow = at(2026, 3, 10, 14, 30, 45);

const StoreCase kStoreCases[] = {
    {"next 24 hours with the current minute goes to tomorrow", kNext24Hours,
     [](ScheduleForm& f) {
         // Equal to now's hour and minute, 14:30 counts as passed, so the event moves to 11 March.
         f.time = ClockTime{14, 30};
     },
     [](const StorageItem& i) { EXPECT_EQ(i.eventTime, at(2026, 3, 11, 14, 30)); }},
    {"next 24 hours with a passed time goes to tomorrow", kNext24Hours,
     [](ScheduleForm& f) {
         f.time = ClockTime{8, 0};
         f.date = CalendarDate{2020, 1, 1};  // ignored: always today
     },
     [](const StorageItem& i) {
         // 08:00 is before 14:30 on 10 March, so the event goes to the next day, and the weekDays
         // that load took as 0x7F is cleared.
         EXPECT_EQ(i.eventTime, at(2026, 3, 11, 8, 0));
         EXPECT_EQ(i.weekDays, 0u);
     }},
    {"next 24 hours later today stays today", kNext24Hours,
     [](ScheduleForm& f) {
         // 14:31 is one minute after now, so the event stays on 10 March.
         f.time = ClockTime{14, 31};
     },
     [](const StorageItem& i) { EXPECT_EQ(i.eventTime, at(2026, 3, 10, 14, 31)); }},
    {"once on its date, seconds dropped", kOnce,
     [](ScheduleForm& f) {
         // The time and date come from the pickers, so now's seconds play no part.
         f.time = ClockTime{9, 5};
         f.date = CalendarDate{2026, 4, 2};
     },
     [](const StorageItem& i) {
         EXPECT_EQ(i.eventTime, at(2026, 4, 2, 9, 5));
         EXPECT_EQ(i.weekDays, 0u);
     }},
    {"once without picker values takes now", kOnce,
     [](ScheduleForm& f) {
         // With both pickers empty the event takes now, cut to 14:30 without its seconds.
         f.time.reset();
         f.date.reset();
     },
     [](const StorageItem& i) { EXPECT_EQ(i.eventTime, at(2026, 3, 10, 14, 30)); }},
    {"every 3 days", kEveryNDays,
     [](ScheduleForm& f) {
         // Positions are zero-based, so position 2 stores 3 days; weekDays is stored as 127, all
         // seven bits.
         f.repeatDaysPos = 2;
         f.startDate = at(2026, 3, 1);
     },
     [](const StorageItem& i) {
         EXPECT_EQ(i.repeatDays, 3);
         EXPECT_EQ(i.weekDays, 127u);
         EXPECT_EQ(i.startDate, at(2026, 3, 1));
     }},
    {"every N days without a repeat stores 1", kEveryNDays,
     [](ScheduleForm& f) { f.repeatDaysPos = -1; },
     [](const StorageItem& i) { EXPECT_EQ(i.repeatDays, 1); }},
    {"weekly Monday and Sunday every 2 weeks", kWeekly,
     [](ScheduleForm& f) {
         // 0x41 sets bits 0 and 6, which the case name calls Monday and Sunday; repeat position 1
         // stores 2 weeks.
         f.weekDays = 0x41;
         f.repeatWeeksPos = 1;
     },
     [](const StorageItem& i) {
         EXPECT_EQ(i.weekDays, 0x41u);
         EXPECT_EQ(i.repeatWeeks, 2);
         EXPECT_EQ(i.repeatDays, 9);  // not its block: kept
         // The months mask from the setup, 0x00F, is also left as it was.
         EXPECT_EQ(i.months, 0x00Fu);
     }},
    {"monthly on the last day", kMonthly,
     [](ScheduleForm& f) {
         // 0x801 ticks bits 0 and 11 of the twelve month bits.
         f.months = 0x801;
         f.monthlyTypePos = kByDay;
         // Position 31 comes after day 31's position 30 and stands for the last day, which is
         // stored as 0.
         f.monthDayPos = 31;
     },
     [](const StorageItem& i) {
         EXPECT_EQ(i.months, 0x801u);
         EXPECT_EQ(i.monthlyType, kByDay);
         EXPECT_EQ(i.monthlyDay, 0);
         EXPECT_EQ(i.weekDays, 0u);
     }},
    {"monthly on day 15", kMonthly,
     [](ScheduleForm& f) {
         f.monthlyTypePos = kByDay;
         // The day is one more than its position, so 14 stores 15.
         f.monthDayPos = 14;
     },
     [](const StorageItem& i) { EXPECT_EQ(i.monthlyDay, 15); }},
    {"monthly on the last Friday", kMonthly,
     [](ScheduleForm& f) {
         f.monthlyTypePos = kByWeekday;
         // Ordinal position 4 is stored as 4. Weekday position 4 is stored as the single bit 16 (1
         // << 4), which the case name calls Friday.
         f.weekOrdinalPos = 4;
         f.weekdayPos = 4;
     },
     [](const StorageItem& i) {
         EXPECT_EQ(i.monthlyType, kByWeekday);
         EXPECT_EQ(i.weekOrdinal, 4);
         EXPECT_EQ(i.weekDay, 16u);
     }},
    {"monthly on the 3rd working day", kMonthly,
     [](ScheduleForm& f) {
         f.monthlyTypePos = kByWorkday;
         // Working-day position 2 stores day 3.
         f.workdayPos = 2;
     },
     [](const StorageItem& i) { EXPECT_EQ(i.monthlyDay, 3); }},
    {"monthly on the last working day", kMonthly,
     [](ScheduleForm& f) {
         f.monthlyTypePos = kByWorkday;
         // Position 23, the list's last entry, stores 24, the value the case name gives as the
         // last working day.
         f.workdayPos = 23;
     },
     [](const StorageItem& i) { EXPECT_EQ(i.monthlyDay, 24); }},
    {"monthly on the last weekend day", kMonthly,
     [](ScheduleForm& f) {
         f.monthlyTypePos = kByWeekendDay;
         // Weekend-day position 10, the last entry, also stores 24.
         f.weekendDayPos = 10;
     },
     [](const StorageItem& i) {
         EXPECT_EQ(i.monthlyType, kByWeekendDay);
         EXPECT_EQ(i.monthlyDay, 24);
     }},
    {"yearly on 29 February", kYearly,
     [](ScheduleForm& f) {
         f.time = ClockTime{7, 0};
         // The yearly picker carries its own year, so 2028 keeps 29 February and the once picker's
         // 5 May date is not used.
         f.yearlyDate = CalendarDate{2028, 2, 29};
         f.date = CalendarDate{2026, 5, 5};  // the once picker is not the yearly one
     },
     [](const StorageItem& i) { EXPECT_EQ(i.eventTime, at(2028, 2, 29, 7, 0)); }},
};

// Each case starts from an item with non-zero repeatDays, months and weekDays, so it can show
// whether store overwrites or keeps fields outside its own type. The time is preset to 12:00
// before set, so cases that leave it alone still store a time.
TEST(ScheduleFormStore, EachTypeStoresItsFields) {
    for (const auto& c : kStoreCases) {
        SCOPED_TRACE(c.name);
        StorageItem item;
        item.repeatDays = 9;
        item.months = 0x00F;
        item.weekDays = 0x7F;
        ScheduleForm form;
        // load runs before the occurrence position is chosen, so the form holds the item's other
        // fields and can write them back.
        form.load(item);
        form.occurrencePos = positionOf(c.type);
        form.time = ClockTime{12, 0};
        c.set(form);
        // Every case checks the occurrenceType written from the chosen position before running its
        // own checks.
        form.store(item, kNow);
        EXPECT_EQ(item.occurrenceType, c.type);
        c.expect(item);
    }
}

// With -1 no occurrence entry is selected, so store leaves the item as it was, with kOnce and its
// 1:01 time.
TEST(ScheduleFormStore, NoSelectedTypeStoresNothing) {
    StorageItem item;
    item.eventTime = at(2026, 1, 1, 1, 1);
    ScheduleForm form;
    form.load(item);
    form.occurrencePos = -1;
    form.store(item, kNow);
    EXPECT_EQ(item.occurrenceType, kOnce);
    EXPECT_EQ(item.eventTime, at(2026, 1, 1, 1, 1));
}

TEST(ScheduleFormLoad, DayListsOpenOnTheStoredEntry) {
    struct Case {
        std::uint16_t type;
        std::int32_t day;
        // A pointer to the ScheduleForm member for the list that should open, so one table covers
        // three lists.
        int ScheduleForm::*list;
        int position;
    };
    const Case cases[] = {
        {kByDay, 0, &ScheduleForm::monthDayPos, 31},
        {kByDay, -3, &ScheduleForm::monthDayPos, 31},
        {kByDay, 31, &ScheduleForm::monthDayPos, 30},
        {kByWorkday, 24, &ScheduleForm::workdayPos, 23},
        {kByWorkday, 0, &ScheduleForm::workdayPos, 23},
        {kByWeekendDay, 24, &ScheduleForm::weekendDayPos, 10},
        {kByWeekendDay, 2, &ScheduleForm::weekendDayPos, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.day);
        StorageItem item;
        item.occurrenceType = kMonthly;
        item.monthlyType = c.type;
        item.monthlyDay = c.day;
        ScheduleForm form;
        form.load(item);
        // Day 0 and any negative day open on the last-day entry 31; a working day of 0 opens on
        // 23, the same entry as 24.
        EXPECT_EQ(form.*c.list, c.position);
        // Stored back unchanged, a value below 0 as the last day (0).
        StorageItem back = item;
        form.store(back, kNow);
        // Restates the rule: a negative day comes back as 0, a working day of 0 comes back as 24,
        // and every other value is unchanged.
        EXPECT_EQ(back.monthlyDay,
                  c.day < 0 ? 0 : (c.type == kByWorkday && c.day == 0 ? 24 : c.day));
    }
}

// weekDay 3 has two bits set, so no single weekday entry matches and the list opens on -1.
TEST(ScheduleFormLoad, WeekdayThatIsNoSingleDayLeavesNoSelection) {
    StorageItem item;
    item.occurrenceType = kMonthly;
    item.monthlyType = kByWeekday;
    item.weekDay = 3;
    item.weekOrdinal = 1;
    ScheduleForm form;
    form.load(item);
    EXPECT_EQ(form.weekdayPos, -1);
    form.store(item, kNow);
    EXPECT_EQ(item.weekOrdinal, 1);
    EXPECT_EQ(item.weekDay, 3u);  // no selection: kept
}

// checkDays returns a key only for a weekly type with no day bit or a monthly type with no month
// bit. A weekly check ignores the months, a monthly check ignores the days, and the other types
// pass even with both masks at 0.
TEST(ScheduleFormCheck, WeeklyNeedsADayMonthlyAMonth) {
    struct Case {
        std::uint32_t type;
        std::uint32_t days, months;
        std::optional<std::string_view> message;
    };
    const Case cases[] = {
        {kWeekly, 0, 0xFFF, "MSG_NO_DAYS_CHECKED"},
        {kWeekly, 0x40, 0, std::nullopt},
        {kMonthly, 0, 0, "MSG_NO_MONTHS_CHECKED"},
        {kMonthly, 0, 0x800, std::nullopt},
        {kOnce, 0, 0, std::nullopt},
        {kEveryNDays, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        ScheduleForm form;
        form.occurrencePos = positionOf(c.type);
        form.weekDays = c.days;
        form.months = c.months;
        EXPECT_EQ(form.checkDays(), c.message) << c.type;
    }
}

// visibleControls returns the ids to show. Each case names some ids that must be in the result and
// some that must not, not the whole list, and some ids are given as bare numbers.
TEST(ScheduleFormShow, ControlsPerType) {
    namespace id = schedule_ids;
    struct Case {
        std::uint32_t type;
        int repeatPos;
        int monthlyType;
        std::vector<int> mustShow, mustHide;
    };
    const Case cases[] = {
        {kNext24Hours, 0, 0, {}, {id::kDate, id::kRepeatDays, id::kDaysGroup}},
        {kOnce, 0, 0, {id::kDateLabel, id::kDate}, {id::kStartDate}},
        {kEveryNDays, 0, 0, {id::kRepeatDays}, {id::kStartDate, id::kDateLabel}},
        {kEveryNDays, 1, 0, {id::kRepeatDays, id::kDateLabel, id::kStartDate}, {id::kDate}},
        {kWeekly, 0, 0, {id::kRepeatWeeks, id::kDaysGroup, 3014}, {id::kStartDate}},
        {kWeekly, 1, 0, {id::kRepeatWeeks, id::kStartDate, 3008}, {id::kRepeatDays}},
        {kMonthly, 0, kByDay, {id::kMonthDay, id::kMonthsGroup, 3091}, {id::kWeekday}},
        {kMonthly, 0, kByWeekday, {id::kWeekOrdinal, id::kWeekday}, {id::kMonthDay}},
        {kMonthly, 0, kByWorkday, {id::kWorkday}, {id::kWeekendDay}},
        {kMonthly, 0, kByWeekendDay, {id::kWeekendDay}, {id::kWorkday}},
        {kYearly, 0, 0, {id::kYearlyLabel, id::kYearlyDate}, {id::kDate}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.repeatPos << " " << c.monthlyType);
        ScheduleForm form;
        form.occurrencePos = positionOf(c.type);
        // Both repeat positions get the same value. At 1 the start date shows for every-N-days and
        // weekly; at 0 it stays hidden.
        form.repeatDaysPos = c.repeatPos;
        form.repeatWeeksPos = c.repeatPos;
        // The kBy constants are assigned as positions directly, as they are in the store cases
        // above.
        form.monthlyTypePos = c.monthlyType;
        const auto shown = form.visibleControls();
        for (int control : c.mustShow) {
            EXPECT_NE(std::find(shown.begin(), shown.end(), control), shown.end()) << control;
        }
        for (int control : c.mustHide) {
            EXPECT_EQ(std::find(shown.begin(), shown.end(), control), shown.end()) << control;
        }
    }
}

// The second argument caps the number of entries and the third the length of each one: "a,b,c"
// with 2 gives two entries, and "abcdef" with 3 gives "abc". An empty entry between two commas is
// kept.
TEST(CommaEntries, NeverReadsPastTheText) {
    EXPECT_EQ(commaEntries(u"1,2,3", 31, 259), (std::vector<std::u16string>{u"1", u"2", u"3"}));
    EXPECT_EQ(commaEntries(u"a,b,c", 2, 259), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(commaEntries(u"abcdef,x", 5, 3), (std::vector<std::u16string>{u"abc", u"x"}));
    EXPECT_EQ(commaEntries(u"a,,b", 5, 9), (std::vector<std::u16string>{u"a", u"", u"b"}));
}

}  // namespace
}  // namespace orlavo::editor
