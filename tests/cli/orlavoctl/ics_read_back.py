#!/usr/bin/env python3
"""Reads an iCalendar file with an independent parser (icalendar, recurring_ical_events) and
prints what it holds as JSON: every occurrence in [FROM, UNTIL) and each event's properties.

usage: ics_read_back.py FILE "YYYY-MM-DD HH:MM:SS" "YYYY-MM-DD HH:MM:SS"
"""
import datetime
import json
import sys

import icalendar
import recurring_ical_events


def main():
    path, start_text, stop_text = sys.argv[1:4]
    form = "%Y-%m-%d %H:%M:%S"
    start = datetime.datetime.strptime(start_text, form)
    stop = datetime.datetime.strptime(stop_text, form)
    with open(path, "rb") as file:
        calendar = icalendar.Calendar.from_ical(file.read())

    events = {}
    for component in calendar.walk("VEVENT"):
        uid = str(component["UID"])
        rule = component.get("RRULE")
        events[uid] = {
            "summary": str(component["SUMMARY"]),
            "description": str(component["DESCRIPTION"]),
            "dtstart": component["DTSTART"].dt.strftime(form),
            "floating": component["DTSTART"].dt.tzinfo is None,
            "rrule": rule.to_ical().decode() if rule is not None else None,
            "rdates": sum(len(p.dts) for p in as_list(component.get("RDATE"))),
            "exdates": sum(len(p.dts) for p in as_list(component.get("EXDATE"))),
        }

    # A day either side: an occurrence at the window's first instant must not fall to how the
    # reader treats events without duration at its edges.
    occurrences = []
    margin = datetime.timedelta(days=1)
    for event in recurring_ical_events.of(calendar).between(start - margin, stop + margin):
        when = event["DTSTART"].dt
        if start <= when < stop:
            occurrences.append([str(event["UID"]), when.strftime(form)])
    occurrences.sort(key=lambda o: (o[1], o[0]))
    json.dump({"events": events, "occurrences": occurrences}, sys.stdout, indent=1)


def as_list(value):
    if value is None:
        return []
    return value if isinstance(value, list) else [value]


if __name__ == "__main__":
    main()
