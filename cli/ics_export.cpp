#include "cli/ics_export.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

#include "cli/agenda.h"
#include "cli/event_rows.h"
#include "cli/event_words.h"
#include "engine/following_occurrences.h"
#include "engine/occurrence_rules.h"
#include "platform/base/text.h"

namespace orlavo::cli {

namespace {

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

struct BufferFree {
    void operator()(char* buffer) const { icalmemory_free_buffer(buffer); }
};

// Floating: the store's times are local wall-clock times without a zone.
icaltimetype icalTime(ce::FileTime time) {
    const ce::SystemTime st = ce::fileTimeToSystemTime(time);
    icaltimetype t = icaltime_null_time();
    t.year = st.year;
    t.month = st.month;
    t.day = st.day;
    t.hour = st.hour;
    t.minute = st.minute;
    t.second = st.second;
    return t;
}

icaltimetype utcTime(ce::FileTime time) {
    icaltimetype t = icalTime(time);
    t.zone = icaltimezone_get_utc_timezone();
    return t;
}

// The record's weekday bits (bit 0 Monday .. bit 6 Sunday) as iCalendar's weekdays.
constexpr icalrecurrencetype_weekday kWeekdays[] = {
    ICAL_MONDAY_WEEKDAY, ICAL_TUESDAY_WEEKDAY,  ICAL_WEDNESDAY_WEEKDAY, ICAL_THURSDAY_WEEKDAY,
    ICAL_FRIDAY_WEEKDAY, ICAL_SATURDAY_WEEKDAY, ICAL_SUNDAY_WEEKDAY};

// A BYDAY entry as libical keeps it: the weekday (1 Sunday .. 7 Saturday) plus 8 times the
// position in the month (0 every, -1 last), the sign that of the position (libical 3.0 has the
// decoding routines only).
short encodedDay(icalrecurrencetype_weekday weekday, int position) {
    const int magnitude = std::abs(position) * 8 + static_cast<int>(weekday);
    return static_cast<short>(position < 0 ? -magnitude : magnitude);
}

void setWeekdays(icalrecurrencetype& rule, std::uint32_t mask, int position) {
    std::size_t next = 0;
    for (std::size_t bit = 0; bit < std::size(kWeekdays); ++bit) {
        if ((mask & (1u << bit)) != 0) {
            rule.by_day[next++] = encodedDay(kWeekdays[bit], position);
        }
    }
    rule.by_day[next] = ICAL_RECURRENCE_ARRAY_MAX;
}

void setMonths(icalrecurrencetype& rule, std::uint32_t months) {
    // Every month needs no BYMONTH.
    if ((months & 0xFFFu) == 0xFFFu) return;
    std::size_t next = 0;
    for (short month = 1; month <= 12; ++month) {
        if ((months & (1u << (month - 1))) != 0) rule.by_month[next++] = month;
    }
    rule.by_month[next] = ICAL_RECURRENCE_ARRAY_MAX;
}

// The event's rule as an RRULE, for the rules iCalendar can say; nullopt for a single event and
// for the n-th workday and weekend day of a month.
std::optional<icalrecurrencetype> recurrenceRule(const StorageItem& event) {
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.week_start = ICAL_MONDAY_WEEKDAY;
    switch (event.occurrenceType) {
        case kEveryNDays:
            rule.freq = ICAL_DAILY_RECURRENCE;
            rule.interval = static_cast<short>(std::max<std::uint32_t>(event.repeatDays, 1));
            return rule;
        case kWeekly:
            rule.freq = ICAL_WEEKLY_RECURRENCE;
            rule.interval = static_cast<short>(std::max<std::uint32_t>(event.repeatWeeks, 1));
            setWeekdays(rule, event.weekDays, 0);
            return rule;
        case kYearly: {
            const ce::SystemTime st = ce::fileTimeToSystemTime(event.eventTime);
            rule.freq = ICAL_YEARLY_RECURRENCE;
            rule.by_month[0] = static_cast<short>(st.month);
            rule.by_month[1] = ICAL_RECURRENCE_ARRAY_MAX;
            rule.by_month_day[0] = static_cast<short>(st.day);
            rule.by_month_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
            return rule;
        }
        case kMonthly:
            rule.freq = ICAL_MONTHLY_RECURRENCE;
            setMonths(rule, event.months);
            if (event.monthlyType == kByDay) {
                // 0 is the last day, -1 the day before it: iCalendar counts -1 as the last.
                rule.by_month_day[0] = static_cast<short>(
                    event.monthlyDay >= 1 ? event.monthlyDay : event.monthlyDay - 1);
                rule.by_month_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
                return rule;
            }
            if (event.monthlyType == kByWeekday) {
                const int position =
                    event.weekOrdinal >= 0 && event.weekOrdinal <= 3 ? event.weekOrdinal + 1 : -1;
                setWeekdays(rule, event.weekDay, position);
                return rule;
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

void addProperty(icalcomponent* component, icalproperty* property) {
    icalcomponent_add_property(component, property);
}

// The event's VEVENT; null when the event has no occurrence ahead.
Component eventComponent(const ORVItem& event, ce::FileTime from, ce::FileTime until,
                         ce::FileTime stampUtc) {
    // The times the phone acts on and those it passes over, as the agenda shows them.
    const auto agenda = eventAgenda(event, from, until);
    // The rule's own times, without a skip or a pending repetition.
    ORVItem plain = event;
    plain.skipNext = 0;
    plain.snoozeCount = 0;
    plain.snoozeTime = 0;

    std::optional<icalrecurrencetype> rule;
    if (!isSingleOccurrence(event.occurrenceType) && !ruleHasNoOccurrence(plain, from)) {
        rule = recurrenceRule(event);
    }
    ce::FileTime start = ce::kNoTime;
    std::set<ce::FileTime> covered;
    if (rule) {
        // DTSTART is the rule's first occurrence from `from` on, so that the RRULE counts from
        // where the rule does (the active week of every N weeks, the day of every N days).
        const auto first = followingOccurrences(plain, from, 1);
        if (first.empty()) return nullptr;
        start = first.front();
        for (const AgendaEntry& entry : eventAgenda(plain, from, until)) covered.insert(entry.time);
        covered.insert(start);
    } else {
        if (agenda.empty()) return nullptr;
        start = agenda.front().time;
        covered.insert(start);
    }

    Component vevent(icalcomponent_new(ICAL_VEVENT_COMPONENT));
    const std::string uid = "orlavo-event-" + std::to_string(event.uid);
    addProperty(vevent.get(), icalproperty_new_uid(uid.c_str()));
    addProperty(vevent.get(), icalproperty_new_dtstamp(utcTime(stampUtc)));
    addProperty(vevent.get(), icalproperty_new_dtstart(icalTime(start)));
    if (rule) addProperty(vevent.get(), icalproperty_new_rrule(*rule));
    for (const AgendaEntry& entry : agenda) {
        if (entry.skipped) {
            // A skipped pending repetition is simply not there.
            if (covered.contains(entry.time)) {
                addProperty(vevent.get(), icalproperty_new_exdate(icalTime(entry.time)));
            }
        } else if (!covered.contains(entry.time)) {
            icaldatetimeperiodtype date{};
            date.time = icalTime(entry.time);
            date.period = icalperiodtype_null_period();
            addProperty(vevent.get(), icalproperty_new_rdate(date));
        }
    }
    const std::string what = actionWithText(event);
    const std::string description = what + "\n" + scheduleWords(event) + "\nOrlavo event " +
                                    std::to_string(event.uid) +
                                    (event.skipNext != 0 ? ", its next occurrence skipped" : "");
    addProperty(vevent.get(), icalproperty_new_summary(what.c_str()));
    addProperty(vevent.get(), icalproperty_new_description(description.c_str()));
    return vevent;
}

}  // namespace

IcsExport exportIcs(const ORVList& list, ce::FileTime from, ce::FileTime until,
                    ce::FileTime stampUtc) {
    IcsExport result;
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    addProperty(calendar.get(), icalproperty_new_version("2.0"));
    addProperty(calendar.get(), icalproperty_new_prodid("-//Orlavo//orlavoctl//EN"));
    for (const ORVItem& event : list) {
        if (event.enabled == 0) continue;
        Component vevent = eventComponent(event, from, until, stampUtc);
        if (!vevent) {
            result.withoutOccurrence.push_back(event.uid);
            continue;
        }
        // The calendar owns the event from here on.
        icalcomponent_add_component(calendar.get(), vevent.release());
    }
    const std::unique_ptr<char, BufferFree> text(icalcomponent_as_ical_string_r(calendar.get()));
    if (text) result.text = text.get();
    return result;
}

}  // namespace orlavo::cli
