/*
 * Turns a command's schedule options into an event's occurrence fields. addScheduleOptions
 * registers every option with its string target and keeps each option pointer. applySchedule later
 * builds a ScheduleBuilder over those options. The builder checks that exactly one type option was
 * given and that no detail belongs to another type, then writes that type's fields into the event.
 * Small helpers parse the text: comma lists, short or full day and month words, month days counted
 * from the end, and counted workdays or weekend days.
 */
#include "cli/schedule_options.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/option_values.h"
#include "cli/time_text.h"
#include "core/weekday.h"

namespace orlavo::cli {

namespace {

// The short and full tables share indexes, so "tue" and "tuesday" both give index 1.
constexpr std::string_view kDayWords[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
constexpr std::string_view kDayNames[] = {"monday", "tuesday",  "wednesday", "thursday",
                                          "friday", "saturday", "sunday"};
// The index is the month number minus one, and parseMonthMask uses it directly as the bit
// position.
constexpr std::string_view kMonthWords[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr std::string_view kMonthNames[] = {"january",   "february", "march",    "april",
                                            "may",       "june",     "july",     "august",
                                            "september", "october",  "november", "december"};
// The index found here is stored as the week ordinal, so "first" is stored as 0 and "last" as 4.
constexpr std::string_view kOrdinalWords[] = {"first", "second", "third", "fourth", "last"};

// The one value given as 24 for "the last" workday or weekend day.
constexpr std::int32_t kLastCountedDay = 24;

// Empty parts are kept. "mon,,fri" gives "mon", "" and "fri", and each part goes to the parser.
// For "a,b", the first pass finds the comma at 1 and takes "a", then resumes at 2.
std::vector<std::string_view> splitCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t comma = text.find(',', begin);
        parts.push_back(
            text.substr(begin, comma == std::string_view::npos ? comma : comma - begin));
        if (comma == std::string_view::npos) return parts;
        begin = comma + 1;
    }
}

// The day words are in the record's order, Monday first.
std::optional<Weekday> parseDay(std::string_view text) {
    auto index = parseWord(text, kDayWords);
    if (!index) index = parseWord(text, kDayNames);
    if (!index) return std::nullopt;
    return kWeekdays[*index];
}

// "mon,wed,fri" or "all".
std::optional<WeekdayMask> parseDayMask(std::string_view text) {
    // Only this "all" check lowers the text itself. A list part that is not a day fails the whole
    // mask rather than being skipped.
    if (lowerAscii(text) == "all") return WeekdayMask::all();
    WeekdayMask mask;
    for (const auto part : splitCommas(text)) {
        const auto day = parseDay(part);
        if (!day) return std::nullopt;
        // A repeated day sets the same bit again, so "mon,mon" equals "mon".
        mask.set(*day);
    }
    return mask;
}

// "jan,apr", "1,4" or "all"; bit 0 January.
std::optional<std::uint32_t> parseMonthMask(std::string_view text) {
    // 4095 has the low twelve bits set, one for each month.
    if (lowerAscii(text) == "all") return 4095;
    std::uint32_t mask = 0;
    for (const auto part : splitCommas(text)) {
        auto month = parseWord(part, kMonthWords);
        if (!month) month = parseWord(part, kMonthNames);
        if (!month) {
            // Numbers are tried only after both word tables, so "4" means April, which is bit 3.
            if (const auto number = parseNumber(part, 1, 12)) month = *number - 1;
        }
        if (!month) return std::nullopt;
        // For "jan,apr" the mask is 1 | 8 = 9.
        mask |= 1u << *month;
    }
    return mask;
}

// "1".."31" as themselves, "last" as 0 and "last-1".."last-3" as -1..-3.
std::optional<std::int32_t> parseMonthDay(std::string_view text) {
    const std::string lower = lowerAscii(text);
    if (lower == "last") return 0;
    if (lower.starts_with("last-")) {
        // The count after "last-" must be 1 to 3. "last-2" returns -2, while "last-4" fails
        // instead of being read some other way.
        const auto back = parseNumber(std::string_view(lower).substr(5), 1, 3);
        if (back) return -*back;
        return std::nullopt;
    }
    // Any other text must be a plain day from 1 to 31, so "0" and "32" fail.
    return parseNumber(text, 1, 31);
}

// "N" within 1..max, or "last" as 24.
std::optional<std::int32_t> parseCountedDay(std::string_view text, std::int32_t max) {
    // The caller passes the type's own maximum: 23 for workdays and 10 for weekend days.
    if (lowerAscii(text) == "last") return kLastCountedDay;
    return parseNumber(text, 1, max);
}

// Writes one schedule into an event and reports a failure through the caller's error string. It
// holds the options, the event and the error by reference, so it must not outlive them.
// applySchedule builds one instance for each call.
class ScheduleBuilder {
  public:
    ScheduleBuilder(const ScheduleOptions& options, ce::FileTime now, ORVItem& event,
                    std::string& error)
        : o_(options), now_(now), today_(ce::startOfDay(now)), event_(event), error_(error) {}

    bool build() {
        const std::array<const CLI::Option*, 6> types = {o_.onceOption,      o_.next24hOption,
                                                         o_.everyDaysOption, o_.weeklyOption,
                                                         o_.monthlyOption,   o_.yearlyOption};
        int count = 0;
        // Counting the type options lets one message cover both cases: none given, and two or more
        // such as --weekly with --yearly.
        for (const auto* type : types) count += given(type) ? 1 : 0;
        if (count != 1) {
            return failWith(
                "give exactly one schedule: --once T, --next24h HH:MM, --every-days N, "
                "--weekly DAYS, --monthly MONTHS or --yearly MM-DD");
        }
        // The details are checked before any event field is written, so a misplaced detail leaves
        // the event untouched.
        if (!checkDetailsBelongTo()) return false;

        // The editor stores the days of the week only for the types that use them.
        event_.weekDays = 0;
        if (given(o_.onceOption)) return once();
        if (given(o_.next24hOption)) return next24Hours();
        // The time of day is parsed once, here, for the four types that use --time. The once and
        // next24h types return before this point because they carry their own times.
        if (!timeOfDay()) return false;
        if (given(o_.everyDaysOption)) return everyNDays();
        if (given(o_.weeklyOption)) return weekly();
        if (given(o_.monthlyOption)) return monthly();
        return yearly();
    }

  private:
    // Moves the message into the caller's string and returns false, so each failure is a single
    // return statement.
    bool failWith(std::string message) {
        error_ = std::move(message);
        return false;
    }

    // Details of another type are refused rather than silently dropped.
    bool checkDetailsBelongTo() {
        // Only every-days and weekly repeat by a count that --start can offset.
        const bool repeating = given(o_.everyDaysOption) || given(o_.weeklyOption);
        const bool needsTime = repeating || given(o_.monthlyOption) || given(o_.yearlyOption);
        if (needsTime && !given(o_.timeOption)) {
            return failWith("this schedule needs --time HH:MM");
        }
        if (!needsTime && given(o_.timeOption)) {
            return failWith("--time goes with --every-days, --weekly, --monthly and --yearly");
        }
        if (given(o_.everyWeeksOption) && !given(o_.weeklyOption)) {
            return failWith("--every-weeks goes with --weekly");
        }
        if (given(o_.startOption) && !repeating) {
            return failWith("--start goes with --every-days and --weekly");
        }
        // The four monthly rules exclude one another: --monthly needs exactly one of them, and
        // every other type needs none.
        const std::array<const CLI::Option*, 4> rules = {o_.dayOption, o_.nthOption,
                                                         o_.workdayOption, o_.weekendDayOption};
        int ruleCount = 0;
        for (const auto* rule : rules) ruleCount += given(rule) ? 1 : 0;
        if (given(o_.monthlyOption) && ruleCount != 1) {
            return failWith(
                "--monthly needs exactly one of --day D, --nth ORD:DAY, --workday N and "
                "--weekend-day N");
        }
        if (!given(o_.monthlyOption) && ruleCount != 0) {
            return failWith("--day, --nth, --workday and --weekend-day go with --monthly");
        }
        return true;
    }

    bool timeOfDay() {
        // The parsed clock is an offset in FileTime ticks from midnight. It is kept in clock_ and
        // later added to today_ or to the yearly date.
        const auto clock = parseClock(o_.time);
        if (!clock) return failWith("--time takes HH:MM (00:00 to 23:59), not \"" + o_.time + "\"");
        clock_ = *clock;
        return true;
    }

    bool once() {
        const auto time = parseTime(o_.once);
        if (!time) {
            return failWith("--once takes \"YYYY-MM-DD HH:MM:SS\" (a date that exists), not \"" +
                            o_.once + "\"");
        }
        event_.occurrenceType = kOnce;
        // Rounds down to the minute, so a time 42 seconds past 10:15 is stored as 10:15:00.
        event_.eventTime = *time - *time % ce::kTicksPerMinute;
        return true;
    }

    bool next24Hours() {
        const auto clock = parseClock(o_.next24h);
        if (!clock) {
            return failWith("--next24h takes HH:MM (00:00 to 23:59), not \"" + o_.next24h + "\"");
        }
        event_.occurrenceType = kNext24Hours;
        event_.eventTime = today_ + *clock;
        // A time of day that is due this minute or has passed means tomorrow.
        if (now_ - now_ % ce::kTicksPerMinute >= event_.eventTime) {
            // For example, at 14:30:20, "--next24h 14:30" first gives today at 14:30. Now rounded
            // down is 14:30, which reaches it, so the event moves to tomorrow at 14:30. "14:31"
            // would stay today.
            event_.eventTime += ce::kTicksPerDay;
        }
        return true;
    }

    // The start date, when given, for a repetition of more than one day or week; otherwise the
    // new event's own (the minute it was made).
    bool startDate(std::int32_t repeat, const char* unit) {
        if (!given(o_.startOption)) return true;
        // A repeat of 1 refuses --start rather than ignoring it, because every day or week counts
        // the same from any start.
        if (repeat == 1) {
            return failWith(std::string("--start needs a repeat of more than one ") + unit +
                            ": every " + unit + " counts from today");
        }
        const auto date = parseDate(o_.start);
        if (!date) return failWith("--start takes YYYY-MM-DD, not \"" + o_.start + "\"");
        event_.startDate = *date;
        return true;
    }

    bool everyNDays() {
        // The range 1 to 31 fits the uint16 field, so the cast below keeps the value.
        const auto days = parseNumber(o_.everyDays, 1, 31);
        if (!days) return failWith("--every-days takes 1 to 31, not \"" + o_.everyDays + "\"");
        event_.occurrenceType = kEveryNDays;
        event_.eventTime = today_ + clock_;
        // Every-days stores all seven days in weekDays, which build cleared for the other types.
        event_.weekDays = WeekdayMask::all().bits();
        event_.repeatDays = static_cast<std::uint16_t>(*days);
        return startDate(*days, "day");
    }

    bool weekly() {
        const auto mask = parseDayMask(o_.weekly);
        if (!mask) {
            return failWith("--weekly takes days such as mon,wed,fri (or all), not \"" + o_.weekly +
                            "\"");
        }
        std::int32_t weeks = 1;
        if (given(o_.everyWeeksOption)) {
            // The range is 1 to 10 weeks. The default of 1 set above applies when --every-weeks is
            // absent.
            const auto number = parseNumber(o_.everyWeeks, 1, 10);
            if (!number) {
                return failWith("--every-weeks takes 1 to 10, not \"" + o_.everyWeeks + "\"");
            }
            weeks = *number;
        }
        event_.occurrenceType = kWeekly;
        event_.eventTime = today_ + clock_;
        event_.weekDays = mask->bits();
        event_.repeatWeeks = static_cast<std::uint16_t>(weeks);
        return startDate(weeks, "week");
    }

    bool monthly() {
        const auto months = parseMonthMask(o_.monthly);
        if (!months) {
            return failWith("--monthly takes months such as jan,jul or 1,7 (or all), not \"" +
                            o_.monthly + "\"");
        }
        event_.occurrenceType = kMonthly;
        event_.eventTime = today_ + clock_;
        event_.months = *months;
        if (given(o_.dayOption)) {
            const auto day = parseMonthDay(o_.day);
            if (!day) {
                return failWith("--day takes 1 to 31, last or last-1 to last-3, not \"" + o_.day +
                                "\"");
            }
            event_.monthlyType = kByDay;
            event_.monthlyDay = *day;
        } else if (given(o_.nthOption)) {
            // Without a colon, substr(0, npos) takes the whole text as the ordinal and leaves the
            // day absent, so "first" alone fails.
            const auto colon = o_.nth.find(':');
            const auto ordinal =
                parseWord(std::string_view(o_.nth).substr(0, colon), kOrdinalWords);
            const auto day = colon == std::string::npos
                                 ? std::nullopt
                                 : parseDay(std::string_view(o_.nth).substr(colon + 1));
            if (!ordinal || !day) {
                return failWith("--nth takes ORD:DAY with ORD " + wordList(kOrdinalWords) +
                                " and DAY mon to sun, not \"" + o_.nth + "\"");
            }
            event_.monthlyType = kByWeekday;
            event_.weekOrdinal = static_cast<std::int32_t>(*ordinal);
            // The weekday is stored as a mask with its one bit set, not as an index.
            event_.weekDay = WeekdayMask::of(*day).bits();
        } else if (given(o_.workdayOption)) {
            // "last" becomes 24 through parseCountedDay, one above the largest workday count.
            const auto day = parseCountedDay(o_.workday, 23);
            if (!day)
                return failWith("--workday takes 1 to 23 or last, not \"" + o_.workday + "\"");
            event_.monthlyType = kByWorkday;
            event_.monthlyDay = *day;
        } else {
            // This branch is reached only with --weekend-day, since checkDetailsBelongTo required
            // exactly one rule.
            const auto day = parseCountedDay(o_.weekendDay, 10);
            if (!day) {
                return failWith("--weekend-day takes 1 to 10 or last, not \"" + o_.weekendDay +
                                "\"");
            }
            event_.monthlyType = kByWeekendDay;
            event_.monthlyDay = *day;
        }
        return true;
    }

    // The date is stored with a year, which the rule does not use: this year's, or for 29
    // February the next leap year's, so that the stored date exists.
    bool yearly() {
        int month = 0, day = 0;
        const std::string& text = o_.yearly;
        // The text must be exactly five characters with a dash in the middle. "02-29" passes;
        // "2-29" and "02/29" fail, and month stays 0.
        const auto monthNumber = text.size() == 5 && text[2] == '-'
                                     ? parseNumber(std::string_view(text).substr(0, 2), 1, 12)
                                     : std::nullopt;
        const auto dayNumber = text.size() == 5 && text[2] == '-'
                                   ? parseNumber(std::string_view(text).substr(3, 2), 1, 31)
                                   : std::nullopt;
        if (monthNumber && dayNumber) {
            month = *monthNumber;
            day = *dayNumber;
        }
        // 2000 is a leap year: this tells whether the day exists in any year.
        if (month == 0 || day > ce::daysInMonth(2000, month)) {
            return failWith("--yearly takes MM-DD (a day that exists), not \"" + text + "\"");
        }
        // A leap year comes within eight years, unless the calendar ends first.
        int year = ce::fileTimeToSystemTime(now_).year;
        const int lastYear = year + 8;
        while (year <= lastYear && !ce::makeFileTime(year, month, day)) ++year;
        if (!ce::makeFileTime(year, month, day)) {
            return failWith("--yearly " + text + ": no such day left before the calendar ends");
        }
        event_.occurrenceType = kYearly;
        // The yearly time is the found date's midnight plus the time of day, not today_.
        event_.eventTime = *ce::makeFileTime(year, month, day) + clock_;
        return true;
    }

    const ScheduleOptions& o_;
    const ce::FileTime now_;
    const ce::FileTime today_;
    ORVItem& event_;
    std::string& error_;
    // timeOfDay sets this before any type that reads it.
    ce::FileTime clock_ = 0;
};

}  // namespace

// Each option's pointer is kept so the builder can tell which options were given. The values
// arrive as plain strings and are parsed only by applySchedule, with its own error messages.
void addScheduleOptions(CLI::App& cmd, ScheduleOptions& o) {
    // The two group names sort the help output into a schedule section and a details section.
    const char* group = "Schedule (exactly one)";
    o.onceOption =
        cmd.add_option("--once", o.once,
                       "Once at \"YYYY-MM-DD HH:MM:SS\" (to the minute: seconds are dropped)")
            ->type_name("T")
            ->group(group);
    o.next24hOption = cmd.add_option("--next24h", o.next24h,
                                     "Next 24 hours at HH:MM (tomorrow when it has passed today)")
                          ->type_name("HH:MM")
                          ->group(group);
    o.everyDaysOption = cmd.add_option("--every-days", o.everyDays, "Every N days (1..31)")
                            ->type_name("N")
                            ->group(group);
    o.weeklyOption = cmd.add_option("--weekly", o.weekly, "Weekly on DAYS: mon,tue,...,sun or all")
                         ->type_name("DAYS")
                         ->group(group);
    o.monthlyOption =
        cmd.add_option("--monthly", o.monthly, "Monthly in MONTHS: jan,...,dec, 1..12 or all")
            ->type_name("MONTHS")
            ->group(group);
    o.yearlyOption =
        cmd.add_option("--yearly", o.yearly, "Yearly on MM-DD")->type_name("MM-DD")->group(group);

    const char* details = "Schedule details";
    o.timeOption =
        cmd.add_option("--time", o.time, "Time of day HH:MM (every days, weekly, monthly, yearly)")
            ->type_name("HH:MM")
            ->group(details);
    o.everyWeeksOption =
        cmd.add_option("--every-weeks", o.everyWeeks, "Weekly: every N weeks (1..10, default 1)")
            ->type_name("N")
            ->group(details);
    o.startOption =
        cmd.add_option(
               "--start", o.start,
               "Every days / weekly with N > 1: first day counted, YYYY-MM-DD (default today)")
            ->type_name("DATE")
            ->group(details);
    o.dayOption =
        cmd.add_option("--day", o.day, "Monthly on day D: 1..31, last, last-1, last-2, last-3")
            ->type_name("D")
            ->group(details);
    o.nthOption = cmd.add_option("--nth", o.nth,
                                 "Monthly on the ORD:DAY weekday, e.g. first:mon, last:fri "
                                 "(ORD first|second|third|fourth|last)")
                      ->type_name("ORD:DAY")
                      ->group(details);
    o.workdayOption = cmd.add_option("--workday", o.workday,
                                     "Monthly on the Nth workday (Mon-Fri): 1..23 or last")
                          ->type_name("N")
                          ->group(details);
    o.weekendDayOption = cmd.add_option("--weekend-day", o.weekendDay,
                                        "Monthly on the Nth weekend day: 1..10 or last")
                             ->type_name("N")
                             ->group(details);
}

// Each call uses a fresh builder, so nothing carries over from an earlier schedule.
bool applySchedule(const ScheduleOptions& options, ce::FileTime now, ORVItem& event,
                   std::string& error) {
    return ScheduleBuilder(options, now, event, error).build();
}

}  // namespace orlavo::cli
