// Times on the command line and in readable output. Every time is local wall-clock time as the
// device keeps it (FILETIME ticks, no time-zone conversion).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/weekday.h"
#include "platform/base/time.h"

namespace orlavo::cli {

// "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD HH:MM" (the forms of --at and --once); nullopt for any
// other text or a date that does not exist.
std::optional<ce::FileTime> parseTime(std::string_view text);

// The time of `--from T`; nullopt with `refusal` set to the message for any other text.
std::optional<ce::FileTime> parseFromTime(std::string_view text, std::string& refusal);

// "YYYY-MM-DD", at 00:00.
std::optional<ce::FileTime> parseDate(std::string_view text);

// "HH:MM" or "H:MM", as ticks into the day.
std::optional<ce::FileTime> parseClock(std::string_view text);

// "YYYY-MM-DD HH:MM:SS Mon"; "none" for ce::kNoTime.
std::string formatTime(ce::FileTime time);

// "Mon 2026-12-18 09:00", with ":SS" when the time has seconds; "none" for ce::kNoTime.
std::string formatReadableTime(ce::FileTime time);

// How far `time` lies from `now`, to the minute: "in 3 h 20 min", "in 2 d 4 h", "in 12 min",
// "now" (under a minute ahead), "5 min ago", "1 d 2 h ago".
std::string formatDistance(ce::FileTime now, ce::FileTime time);

// "YYYY-MM-DD".
std::string formatDate(ce::FileTime time);

// The time of day as "HH:MM", or "HH:MM:SS" when it has seconds.
std::string formatClock(ce::FileTime time);

// "Mon" .. "Sun".
std::string_view weekdayName(Weekday day);

}  // namespace orlavo::cli
