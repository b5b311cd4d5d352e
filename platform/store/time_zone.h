// A time zone of the device: an IANA name ("Europe/Berlin") from the system's tzdata, applied
// with the rule the zone follows today (the rule at the end of its tzdata file), as a phone keeps
// one zone rule rather than the zone's history. Only the one zone's file is read.
//
// Instants are UTC file times, local times are file times of the local calendar fields (the
// device's "local file time"). The mapping from local times to instants is the device's policy:
// a local time that a spring-forward change skips maps to the first instant after the gap; a
// local time that a fall-back change repeats maps to its first instant.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/base/time.h"

namespace ce {

class TimeZone {
  public:
    // The zone of that name; NotFound for a name that names no zone file, Invalid for a file
    // without a rule. Zones once loaded are kept for the process.
    static Result<TimeZone> load(std::string_view name);
    static TimeZone utc();

    const std::string& name() const { return name_; }

    // The zone's offset from UTC at the instant `utc` (ticks, east positive).
    std::int64_t offsetAt(FileTime utc) const;
    FileTime toLocal(FileTime utc) const { return utc + static_cast<FileTime>(offsetAt(utc)); }
    // The instant at which the local time `local` comes (gap: the end of the gap; overlap: the
    // first of its two instants).
    FileTime firstInstant(FileTime local) const;
    // The latest local time whose first instant is at or before `utc`: the local time at `utc`,
    // except in the second pass of a repeated hour, where the whole repeated stretch has passed.
    FileTime passedLocal(FileTime utc) const;
    // The first instant after `utc` at which the offset changes; kNoTime when it never does.
    FileTime nextChange(FileTime utc) const;

    struct Rule;

  private:
    TimeZone(std::string name, std::shared_ptr<const Rule> rule)
        : name_(std::move(name)), rule_(std::move(rule)) {}
    // The start of the stretch of one offset that holds `utc`.
    FileTime changeAtOrBefore(FileTime utc) const;

    std::string name_;
    std::shared_ptr<const Rule> rule_;
};

// The IANA name of the host's zone: TZ when it names one (a name, ":name", or a path into the
// system's zone folder), else the zone /etc/localtime points to, else "UTC".
std::string hostZoneName();

}  // namespace ce
