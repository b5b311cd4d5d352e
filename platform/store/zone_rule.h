// A zone's POSIX rule ("CET-1CEST,M3.5.0,M10.5.0/3", the last line of a tzdata file), read and
// applied by the packaged date library's POSIX zone. Kept apart from time_zone.cpp because that
// header of the library clashes with C++20's <chrono> and is built as C++17: this interface uses
// plain types only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ce::zone_rule {

struct Rule;

// nullptr (and the reason in `error`) when the text is no rule.
std::shared_ptr<const Rule> parse(const std::string& text, std::string& error);

// The stretch of one offset that holds an instant, in seconds since 1970-01-01 UTC.
struct Period {
    std::int64_t begin = 0;
    std::int64_t end = 0;     // first second of the next stretch
    std::int64_t offset = 0;  // seconds east of UTC
};
Period periodAt(const Rule& rule, std::int64_t unixSeconds);

}  // namespace ce::zone_rule
