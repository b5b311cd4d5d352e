#include "rule_cases.h"

namespace orlavo::test {
namespace {

// Sets every field a by-day monthly rule reads, on a 09:00 event time. A day of 0 or less counts
// back from the month's last day, as the cases show: 0 is the last day and -1 the day before it.
void monthlyByDay(ORVItem& e, std::uint32_t months, std::int32_t day) {
    e.occurrenceType = kMonthly;
    e.eventTime = at("2009-04-01 09:00:00");
    e.months = months;
    e.monthlyType = kByDay;
    e.monthlyDay = day;
}

// The day is stored first and the type written after it. The reverse order would let monthlyByDay
// reset the type to kByDay.
void monthlyBy(ORVItem& e, std::uint32_t months, std::int32_t type, std::int32_t day) {
    monthlyByDay(e, months, day);
    e.monthlyType = type;
}

// The 1 passed as the day only fills monthlyDay; the by-weekday rule reads weekOrdinal and
// weekDay. The ordinal counts from 0, and 4 means the last such weekday: 0 gives the first
// Wednesday of April and 4 the last Monday.
void monthlyNth(ORVItem& e, std::uint32_t months, std::int32_t ordinal, std::uint32_t weekday) {
    monthlyByDay(e, months, 1);
    e.monthlyType = kByWeekday;
    e.weekOrdinal = ordinal;
    e.weekDay = weekday;
}

// The 09:00 time comes from eventTime's clock. every is the week step, counted in weeks from the
// week of start, so a start date can fall mid-week.
void weekly(ORVItem& e, std::uint32_t days, std::uint32_t every, const char* start) {
    e.occurrenceType = kWeekly;
    e.eventTime = at("2009-04-06 09:00:00");
    e.weekDays = days;
    e.repeatWeeks = every;
    e.startDate = at(start);
}

// One bit per month, January at bit 0: twelve bits give 0xFFF, which is the 4095 that record()
// stores by default.
constexpr std::uint32_t kAllMonths = 0xFFF;
constexpr std::uint32_t kFebruary = 1u << 1;
constexpr std::uint32_t kApril = 1u << 3;
// Weekday bits from Monday at 1; 0x1F in the readable-lines test is Monday to Friday.
constexpr std::uint32_t kMon = 1, kTue = 2, kWed = 4, kFri = 16;

}  // namespace

const std::vector<RuleCase>& ruleCases() {
    // The count after the reference sets how far ahead the expected list runs. For every day at
    // 11:00, 3 days after kRef hold 27, 28 and 29 April 11:00 but not 30 April, so the list stops
    // at three times.
    static const std::vector<RuleCase> cases = {
        {"once ahead",
         [](ORVItem& e) { e.eventTime = at("2009-04-28 09:00:00"); },
         kRef,
         7,
         {"2009-04-28 09:00:00"}},
        {"once passed", [](ORVItem& e) { e.eventTime = at("2009-04-27 09:00:00"); }, kRef, 7, {}},
        {"once skipped",
         [](ORVItem& e) {
             e.eventTime = at("2009-04-28 09:00:00");
             e.skipNext = 1;
         },
         kRef,
         7,
         {"!2009-04-28 09:00:00"}},
        {"next 24 hours",
         [](ORVItem& e) {
             e.occurrenceType = kNext24Hours;
             e.eventTime = at("2009-04-28 08:00:00");
         },
         kRef,
         2,
         {"2009-04-28 08:00:00"}},
        {"every day at 11:00",
         [](ORVItem& e) {
             e.occurrenceType = kEveryNDays;
             e.eventTime = at("2009-04-10 11:00:00");
             e.repeatDays = 1;
             e.startDate = at("2009-05-10 00:00:00");
         },
         kRef,
         3,
         {"2009-04-27 11:00:00", "2009-04-28 11:00:00", "2009-04-29 11:00:00"}},
        {"every 3 days from 10 April",
         [](ORVItem& e) {
             e.occurrenceType = kEveryNDays;
             e.eventTime = at("2009-04-10 09:15:30");
             e.repeatDays = 3;
             // Stepping 3 days from 10 April gives 13, 16, 19, 22, 25 and 28 April, so 28 April is
             // the first run after the reference.
             e.startDate = at("2009-04-10 00:00:00");
         },
         kRef,
         7,
         {"2009-04-28 09:15:30", "2009-05-01 09:15:30", "2009-05-04 09:15:30"}},
        {"every 3 days from 10 May",
         [](ORVItem& e) {
             e.occurrenceType = kEveryNDays;
             e.eventTime = at("2009-04-10 09:00:00");
             e.repeatDays = 3;
             e.startDate = at("2009-05-10 00:00:00");
         },
         kRef,
         17,
         {"2009-05-10 09:00:00", "2009-05-13 09:00:00"}},
        {"weekly Monday",
         [](ORVItem& e) { weekly(e, kMon, 1, "2009-05-11 00:00:00"); },
         kRef,
         14,
         {"2009-05-04 09:00:00", "2009-05-11 09:00:00"}},
        {"weekly Monday, next skipped",
         [](ORVItem& e) {
             weekly(e, kMon, 1, "2009-04-06 00:00:00");
             e.skipNext = 1;
         },
         kRef,
         14,
         {"!2009-05-04 09:00:00", "2009-05-11 09:00:00"}},
        {"every second week Mon, Fri from 13 April",
         [](ORVItem& e) { weekly(e, kMon | kFri, 2, "2009-04-13 00:00:00"); },
         kRef,
         21,
         {"2009-05-01 09:00:00", "2009-05-11 09:00:00", "2009-05-15 09:00:00"}},
        {"every second week Tue from Wed 6 May",
         [](ORVItem& e) { weekly(e, kTue, 2, "2009-05-06 00:00:00"); },
         kRef,
         30,
         {"2009-05-19 09:00:00"}},
        {"monthly day 31",
         [](ORVItem& e) { monthlyByDay(e, kAllMonths, 31); },
         kRef,
         100,
         {"2009-05-31 09:00:00", "2009-07-31 09:00:00"}},
        {"monthly last day",
         [](ORVItem& e) { monthlyByDay(e, kAllMonths, 0); },
         kRef,
         70,
         {"2009-04-30 09:00:00", "2009-05-31 09:00:00", "2009-06-30 09:00:00"}},
        {"monthly day before the last",
         [](ORVItem& e) { monthlyByDay(e, kAllMonths, -1); },
         kRef,
         70,
         {"2009-04-29 09:00:00", "2009-05-30 09:00:00", "2009-06-29 09:00:00"}},
        {"monthly third-last day",
         [](ORVItem& e) { monthlyByDay(e, kAllMonths, -3); },
         kRef,
         70,
         {"2009-05-28 09:00:00", "2009-06-27 09:00:00"}},
        {"monthly last day of February",
         [](ORVItem& e) { monthlyByDay(e, kFebruary, 0); },
         kRef,
         366,
         {"2010-02-28 09:00:00"}},
        {"monthly day 30 of February",
         [](ORVItem& e) { monthlyByDay(e, kFebruary, 30); },
         kRef,
         366,
         {}},
        {"monthly 29 February, no leap year ahead",
         [](ORVItem& e) { monthlyByDay(e, kFebruary, 29); },
         kRef,
         366,
         {}},
        {"monthly 29 February in a leap year",
         [](ORVItem& e) { monthlyByDay(e, kFebruary, 29); },
         "2011-03-01 00:00:00",
         366,
         {"2012-02-29 09:00:00"}},
        {"monthly fourth Tuesday",
         [](ORVItem& e) { monthlyNth(e, kAllMonths, 3, kTue); },
         kRef,
         70,
         {"2009-04-28 09:00:00", "2009-05-26 09:00:00", "2009-06-23 09:00:00"}},
        {"monthly last Monday of April",
         [](ORVItem& e) { monthlyNth(e, kApril, 4, kMon); },
         kRef,
         366,
         {"2010-04-26 09:00:00"}},
        {"monthly first Wednesday of April",
         [](ORVItem& e) { monthlyNth(e, kApril, 0, kWed); },
         kRef,
         366,
         {"2010-04-07 09:00:00"}},
        {"monthly 20th workday",
         [](ORVItem& e) { monthlyBy(e, kAllMonths, kByWorkday, 20); },
         kRef,
         35,
         {"2009-04-28 09:00:00", "2009-05-28 09:00:00"}},
        {"monthly 23rd workday",
         [](ORVItem& e) { monthlyBy(e, kAllMonths, kByWorkday, 23); },
         kRef,
         366,
         {"2009-07-31 09:00:00", "2009-12-31 09:00:00", "2010-03-31 09:00:00"}},
        {"monthly last workday",
         [](ORVItem& e) { monthlyBy(e, kAllMonths, kByWorkday, 24); },
         kRef,
         70,
         {"2009-04-30 09:00:00", "2009-05-29 09:00:00", "2009-06-30 09:00:00"}},
        {"monthly third weekend day",
         [](ORVItem& e) { monthlyBy(e, kAllMonths, kByWeekendDay, 3); },
         kRef,
         60,
         {"2009-05-09 09:00:00", "2009-06-13 09:00:00"}},
        {"monthly tenth weekend day",
         [](ORVItem& e) { monthlyBy(e, kAllMonths, kByWeekendDay, 10); },
         kRef,
         130,
         {"2009-05-31 09:00:00", "2009-08-30 09:00:00"}},
        {"monthly last weekend day",
         [](ORVItem& e) { monthlyBy(e, kAllMonths, kByWeekendDay, 24); },
         kRef,
         70,
         {"2009-05-31 09:00:00", "2009-06-28 09:00:00"}},
        {"monthly last weekend day, next skipped",
         [](ORVItem& e) {
             monthlyBy(e, kAllMonths, kByWeekendDay, 24);
             e.skipNext = 1;
         },
         kRef,
         70,
         {"!2009-05-31 09:00:00", "2009-06-28 09:00:00"}},
        {"yearly 1 May",
         [](ORVItem& e) {
             e.occurrenceType = kYearly;
             e.eventTime = at("2008-05-01 09:00:00");
         },
         kRef,
         366,
         {"2009-05-01 09:00:00"}},
        {"yearly 29 February, none within a year",
         [](ORVItem& e) {
             e.occurrenceType = kYearly;
             e.eventTime = at("2008-02-29 09:00:00");
         },
         kRef,
         366,
         {}},
        {"yearly 29 February",
         [](ORVItem& e) {
             e.occurrenceType = kYearly;
             e.eventTime = at("2008-02-29 09:00:00");
         },
         "2011-06-01 00:00:00",
         366,
         {"2012-02-29 09:00:00"}},
        {"off",
         [](ORVItem& e) {
             weekly(e, kMon, 1, "2009-04-06 00:00:00");
             e.enabled = 0;
         },
         kRef,
         14,
         {}},
    };
    return cases;
}

// uid counts from 1 in table order, so the nth case's record carries uid n.
std::vector<ORVItem> ruleCaseEvents() {
    std::vector<ORVItem> records;
    std::uint32_t uid = 1;
    for (const RuleCase& c : ruleCases()) {
        ORVItem event = record(uid++);
        // The action is set before the lambda runs, so a case could replace it. No case shown here
        // does.
        event.actionType = GPRS_OFF;
        c.rule(event);
        records.push_back(event);
    }
    return records;
}

}  // namespace orlavo::test
