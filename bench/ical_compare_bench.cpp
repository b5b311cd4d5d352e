// The next occurrence after R, worked out from scratch, by our occurrence rules and by libical's
// recurrence iterator for the same rule, side by side in one run. Goal: ours at least 100 times
// faster for every rule.
//
// Each rule is an event of ours and the RRULE that means the same. The weekly rule starts a few
// days before the references (a start years back would time libical's walk through every week in
// between, which says nothing about the rule); the others start about three years before, which
// libical skips when it can start at R. libical is given every advantage it can use: the rule is
// parsed once outside the timing, one iterator per rule is made once and only moved to its start
// for each query, and where icalrecur_iterator_set_start gives the right answer it starts at R
// instead of walking from DTSTART. One query of libical is: the start set, next() until the first
// occurrence after R. The ratio of the table is against that reused iterator; a new iterator per
// query (made, started, walked, freed) is printed beside it. One query of ours is one call of the
// rule. Both answer 64 references spread over three weeks, and every answer of every form is
// compared before anything is timed: a rule whose answers differ is reported and fails.
#include <libical/ical.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_figure.h"
#include "core/storage_item.h"
#include "engine/occurrence_rules.h"
#include "platform/base/time.h"

namespace {

using namespace orlavo;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kReferences = 64;
constexpr double kGoalRatio = 100;

ce::FileTime at(int year, int month, int day, int hour, int minute, int second = 0) {
    return ce::makeFileTime(year, month, day, hour, minute, second).value();
}

std::vector<ce::FileTime> references() {
    std::vector<ce::FileTime> out;
    const ce::FileTime first = at(2011, 4, 27, 10, 30, 15);
    for (std::size_t i = 0; i < kReferences; ++i) {
        out.push_back(first + i * (7 * ce::kTicksPerHour + 13 * ce::kTicksPerMinute));
    }
    return out;
}

icaltimetype toIcal(ce::FileTime time) {
    const ce::SystemTime st = ce::fileTimeToSystemTime(time);
    icaltimetype t = icaltime_null_time();
    t.year = st.year;
    t.month = st.month;
    t.day = st.day;
    t.hour = st.hour;
    t.minute = st.minute;
    t.second = st.second;
    return t;  // floating local time, as our file times are
}

ce::FileTime fromIcal(const icaltimetype& t) {
    if (icaltime_is_null_time(t)) return ce::kNoTime;
    return ce::makeFileTime(t.year, t.month, t.day, t.hour, t.minute, t.second).value_or(0);
}

struct Rule {
    const char* name;
    StorageItem event;
    const char* rrule;
    ce::FileTime dtstart;
};

StorageItem weekly(ce::FileTime start, std::uint32_t days, std::uint16_t everyWeeks) {
    StorageItem e;
    e.occurrenceType = kWeekly;
    e.eventTime = start;
    e.startDate = start;
    e.weekDays = days;
    e.repeatWeeks = everyWeeks;
    return e;
}

StorageItem monthly(ce::FileTime time, MonthlyType type, std::int32_t day, std::int32_t ordinal,
                    std::uint32_t weekDay) {
    StorageItem e;
    e.occurrenceType = kMonthly;
    e.eventTime = time;
    e.startDate = time;
    e.months = 0xFFF;
    e.monthlyType = type;
    e.monthlyDay = day;
    e.weekOrdinal = ordinal;
    e.weekDay = weekDay;
    return e;
}

StorageItem yearly(ce::FileTime time) {
    StorageItem e;
    e.occurrenceType = kYearly;
    e.eventTime = time;
    e.startDate = time;
    return e;
}

StorageItem everyDays(ce::FileTime start, std::uint16_t days) {
    StorageItem e;
    e.occurrenceType = kEveryNDays;
    e.eventTime = start;
    e.startDate = start;
    e.repeatDays = days;
    return e;
}

std::vector<Rule> rules() {
    // Weekday bits of ours: Monday = 1, Tuesday = 2, ..., Friday = 16.
    const ce::FileTime monday = at(2011, 4, 18, 9, 0);
    const ce::FileTime fourthTuesday = at(2008, 4, 22, 9, 0);
    const ce::FileTime twentiethWorkday = at(2008, 4, 28, 9, 0);
    const ce::FileTime lastDay = at(2008, 4, 30, 9, 0);
    const ce::FileTime leapDay = at(2008, 2, 29, 9, 0);
    const ce::FileTime threeDays = at(2008, 4, 27, 9, 15, 30);
    return {
        {"weekly every 2 weeks Mon+Fri", weekly(monday, 1 | 16, 2),
         "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR;WKST=MO", monday},
        {"monthly 4th Tuesday", monthly(fourthTuesday, kByWeekday, 1, 3, 2),
         "FREQ=MONTHLY;BYDAY=4TU", fourthTuesday},
        {"monthly 20th workday", monthly(twentiethWorkday, kByWorkday, 20, 0, 1),
         "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=20", twentiethWorkday},
        {"monthly last day", monthly(lastDay, kByDay, 0, 0, 1), "FREQ=MONTHLY;BYMONTHDAY=-1",
         lastDay},
        {"yearly 29 February", yearly(leapDay), "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", leapDay},
        {"every 3 days", everyDays(threeDays, 3), "FREQ=DAILY;INTERVAL=3", threeDays},
    };
}

// libical's first occurrence after R, from a new iterator.
ce::FileTime icalNext(const icalrecurrencetype& recurrence, const icaltimetype& dtstart,
                      ce::FileTime reference, bool startAtReference) {
    icalrecur_iterator* it = icalrecur_iterator_new(recurrence, dtstart);
    if (it == nullptr) return 0;
    if (startAtReference && icalrecur_iterator_set_start(it, toIcal(reference)) == 0) {
        icalrecur_iterator_free(it);
        return 0;
    }
    ce::FileTime found = ce::kNoTime;
    for (;;) {
        const icaltimetype next = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(next)) break;
        const ce::FileTime time = fromIcal(next);
        if (time > reference) {
            found = time;
            break;
        }
    }
    icalrecur_iterator_free(it);
    return found;
}

// One iterator of a rule, made once and moved to its start for each query.
class ReusedIterator {
  public:
    ReusedIterator(const icalrecurrencetype& recurrence, const icaltimetype& dtstart)
        : dtstart_(dtstart), it_(icalrecur_iterator_new(recurrence, dtstart)) {}
    ~ReusedIterator() {
        if (it_ != nullptr) icalrecur_iterator_free(it_);
    }
    ReusedIterator(const ReusedIterator&) = delete;
    ReusedIterator& operator=(const ReusedIterator&) = delete;

    ce::FileTime next(ce::FileTime reference, bool startAtReference) {
        if (it_ == nullptr) return 0;
        const icaltimetype start = startAtReference ? toIcal(reference) : dtstart_;
        if (icalrecur_iterator_set_start(it_, start) == 0) return 0;
        for (;;) {
            const icaltimetype next = icalrecur_iterator_next(it_);
            if (icaltime_is_null_time(next)) return ce::kNoTime;
            const ce::FileTime time = fromIcal(next);
            if (time > reference) return time;
        }
    }

  private:
    icaltimetype dtstart_;
    icalrecur_iterator* it_;
};

// Nanoseconds per query: the median of five rounds, each at least 50 ms long.
template <typename Query>
double nanosPerQuery(Query&& query) {
    std::vector<double> rounds;
    std::size_t batch = 64;
    for (int round = 0; round < 5;) {
        const auto start = Clock::now();
        for (std::size_t i = 0; i < batch; ++i) query(i % kReferences);
        const auto elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        if (elapsed < 50e6) {
            batch *= 2;
            continue;
        }
        rounds.push_back(elapsed / static_cast<double>(batch));
        ++round;
    }
    return bench::quantile(rounds, 0.5);
}

volatile std::uint64_t gSink = 0;

}  // namespace

int main() {
    const std::vector<ce::FileTime> refs = references();
    bool allSame = true;
    std::printf("Next occurrence after R from scratch, ours against libical %s:\n", ICAL_VERSION);
    for (Rule& rule : rules()) {
        const icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.rrule);
        const icaltimetype dtstart = toIcal(rule.dtstart);
        ReusedIterator reused(recurrence, dtstart);

        // Answers first: ours against libical from DTSTART, and whether starting at R agrees too,
        // for both forms of libical.
        bool same = true;
        bool startAtReference = true;
        for (const ce::FileTime r : refs) {
            const ce::FileTime ours = occurrenceAfter(rule.event, r);
            const ce::FileTime walked = icalNext(recurrence, dtstart, r, false);
            if (ours != walked || reused.next(r, false) != walked) {
                same = false;
                const auto o = ce::fileTimeToSystemTime(ours);
                const auto w = ce::fileTimeToSystemTime(walked);
                const auto rr = ce::fileTimeToSystemTime(r);
                std::printf(
                    "  %s: R %04u-%02u-%02u %02u:%02u ours %04u-%02u-%02u %02u:%02u, "
                    "libical %04u-%02u-%02u %02u:%02u\n",
                    rule.name, rr.year, rr.month, rr.day, rr.hour, rr.minute, o.year, o.month,
                    o.day, o.hour, o.minute, w.year, w.month, w.day, w.hour, w.minute);
                break;
            }
            if (icalNext(recurrence, dtstart, r, true) != walked ||
                reused.next(r, true) != walked) {
                startAtReference = false;
            }
        }

        const double oursNs = nanosPerQuery(
            [&](std::size_t i) { gSink = gSink + occurrenceAfter(rule.event, refs[i]); });
        const double reusedNs = nanosPerQuery(
            [&](std::size_t i) { gSink = gSink + reused.next(refs[i], startAtReference); });
        const double newNs = nanosPerQuery([&](std::size_t i) {
            gSink = gSink + icalNext(recurrence, dtstart, refs[i], startAtReference);
        });
        const double ratio = reusedNs / oursNs;
        const bool met = same && ratio >= kGoalRatio;
        allSame = allSame && same;
        std::printf(
            "  %-30s ours %8.1f ns   libical reused iterator %10.1f ns (%7.0fx), new iterator "
            "%10.1f ns (%7.0fx), %s   answers %s\n",
            rule.name, oursNs, reusedNs, ratio, newNs, newNs / oursNs,
            startAtReference ? "started at R" : "walking from DTSTART", same ? "equal" : "DIFFER");
        bench::printFigure({std::string("1 next occurrence: ") + rule.name, oursNs, "ns",
                            ">= 100x libical", reusedNs, ratio, met});
        // The older form of the peer, side by side: a new iterator per query.
        const double newRatio = newNs / oursNs;
        bench::printFigure({std::string("1 next occurrence: ") + rule.name + ", new iterator",
                            oursNs, "ns", ">= 100x libical", newNs, newRatio,
                            same && newRatio >= kGoalRatio});
    }
    // A goal missed is a figure of the table; answers that differ are a fault.
    return allSame ? 0 : 1;
}
