#include "platform/store/time_zone.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/store/zone_rule.h"

namespace ce {

namespace fs = std::filesystem;

struct TimeZone::Rule {
    std::shared_ptr<const zone_rule::Rule> rule;
};

namespace {

constexpr std::string_view kZoneFolder = "/usr/share/zoneinfo";
// 1601-01-01 to 1970-01-01 in ticks.
constexpr std::int64_t kUnixEpoch = 116'444'736'000'000'000LL;
constexpr std::int64_t kTicks = static_cast<std::int64_t>(kTicksPerSecond);
// Stretches ending beyond this (year 30000) never end: the zone keeps one offset.
constexpr std::int64_t kLastSecond = 884'000'000'000LL;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t unixSecondsOf(FileTime utc) {
    return floorDiv(static_cast<std::int64_t>(utc) - kUnixEpoch, kTicks);
}

FileTime fileTimeOf(std::int64_t unixSeconds) {
    return static_cast<FileTime>(kUnixEpoch + unixSeconds * kTicks);
}

// Names as tzdata spells them: no absolute path, no "..", no odd characters.
bool plausibleName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '/' || name.back() == '/')
        return false;
    if (name.find("..") != std::string_view::npos || name.find("//") != std::string_view::npos) {
        return false;
    }
    for (const char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '/' || c == '_' || c == '-' || c == '+';
        if (!ok) return false;
    }
    return true;
}

// The rule at the end of a tzdata file (version 2 and later): the text between its last two
// newlines.
Result<std::string> ruleText(std::string_view name) {
    const fs::path file = fs::path(kZoneFolder) / std::string(name);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return Error::of(Errc::NotFound, std::string(name), "no such time zone");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error::of(Errc::NotFound, std::string(name), "no such time zone");
    std::string bytes;
    // The stream library throws on some read errors whatever its exception mask.
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception& e) {
        return Error::of(Errc::Io, std::string(name), e.what());
    }
    if (bytes.size() < 44 || bytes.compare(0, 4, "TZif") != 0) {
        return Error::of(Errc::NotFound, std::string(name), "not a time zone file");
    }
    if (bytes.back() != '\n') return Error::of(Errc::Invalid, std::string(name), "no zone rule");
    const auto start = bytes.rfind('\n', bytes.size() - 2);
    if (start == std::string::npos) {
        return Error::of(Errc::Invalid, std::string(name), "no zone rule");
    }
    std::string text = bytes.substr(start + 1, bytes.size() - start - 2);
    if (text.empty()) return Error::of(Errc::Invalid, std::string(name), "no zone rule");
    return text;
}

struct ZoneCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const TimeZone::Rule>, std::less<>> zones;
};

ZoneCache& cache() {
    // Lives to the end of the process: the engine's worker may still read a zone while static
    // destructors run at exit. In a library that is unloaded (the engine, the radio layer) the
    // pointer goes with it; the leak checker is told the cache is kept on purpose, so that what it
    // holds is not reported as lost.
    static ZoneCache* instance = [] {
        auto* made = new ZoneCache;
#if defined(__SANITIZE_ADDRESS__)
        __lsan_ignore_object(made);
#endif
        return made;
    }();
    return *instance;
}

// The zone name of a zone file path, when it lies in the system's zone folder.
std::optional<std::string> nameOfZoneFile(const fs::path& file) {
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(file, ec);
    if (ec) return std::nullopt;
    const fs::path folder = fs::weakly_canonical(fs::path(kZoneFolder), ec);
    if (ec) return std::nullopt;
    const fs::path relative = target.lexically_relative(folder);
    if (relative.empty() || relative.native().starts_with("..")) return std::nullopt;
    return relative.string();
}

}  // namespace

Result<TimeZone> TimeZone::load(std::string_view name) {
    if (!plausibleName(name)) {
        return Error::of(Errc::NotFound, std::string(name), "not a time zone name");
    }
    ZoneCache& zones = cache();
    {
        std::lock_guard lock(zones.mutex);
        if (const auto found = zones.zones.find(name); found != zones.zones.end()) {
            return TimeZone(std::string(name), found->second);
        }
    }
    auto text = ruleText(name);
    if (!text) return text.error();
    std::string error;
    auto parsed = zone_rule::parse(*text, error);
    if (!parsed) return Error::of(Errc::Invalid, std::string(name), "zone rule: " + error);
    auto rule = std::make_shared<const Rule>(Rule{std::move(parsed)});
    std::lock_guard lock(zones.mutex);
    zones.zones.emplace(std::string(name), rule);
    return TimeZone(std::string(name), std::move(rule));
}

TimeZone TimeZone::utc() {
    ZoneCache& zones = cache();
    {
        std::lock_guard lock(zones.mutex);
        if (const auto found = zones.zones.find("UTC"); found != zones.zones.end()) {
            return TimeZone("UTC", found->second);
        }
    }
    std::string error;
    auto rule = std::make_shared<const Rule>(Rule{zone_rule::parse("UTC0", error)});
    std::lock_guard lock(zones.mutex);
    zones.zones.emplace("UTC", rule);
    return TimeZone("UTC", std::move(rule));
}

std::int64_t TimeZone::offsetAt(FileTime utc) const {
    return zone_rule::periodAt(*rule_->rule, unixSecondsOf(utc)).offset * kTicks;
}

FileTime TimeZone::nextChange(FileTime utc) const {
    const auto period = zone_rule::periodAt(*rule_->rule, unixSecondsOf(utc));
    if (period.end >= kLastSecond) return kNoTime;
    return fileTimeOf(period.end);
}

FileTime TimeZone::changeAtOrBefore(FileTime utc) const {
    const auto period = zone_rule::periodAt(*rule_->rule, unixSecondsOf(utc));
    if (period.begin <= -kLastSecond) return 0;
    return fileTimeOf(period.begin);
}

FileTime TimeZone::firstInstant(FileTime local) const {
    // The first days of the calendar are no time a device holds; they are taken as UTC.
    if (local < 2 * kTicksPerDay) return local;
    // The offsets a day either side bound every offset that can hold at this local time.
    const std::int64_t before = offsetAt(local - kTicksPerDay);
    const std::int64_t after = offsetAt(local + kTicksPerDay);
    const FileTime early = local - static_cast<FileTime>(before);
    const FileTime late = local - static_cast<FileTime>(after);
    const bool earlyHolds = offsetAt(early) == before;
    const bool lateHolds = offsetAt(late) == after;
    if (earlyHolds && lateHolds) return std::min(early, late);
    if (earlyHolds) return early;
    if (lateHolds) return late;
    // In a gap: the change after which local time has passed `local`.
    const FileTime change = nextChange(late);
    return change == kNoTime ? early : change;
}

FileTime TimeZone::passedLocal(FileTime utc) const {
    const std::int64_t offset = offsetAt(utc);
    const FileTime begin = changeAtOrBefore(utc);
    if (begin > 0) {
        const std::int64_t previous = offsetAt(begin - 1);
        // After a fall-back change the local times up to the old offset's came before.
        const FileTime repeatedEnd = begin + static_cast<FileTime>(previous);
        if (previous > offset && utc + static_cast<FileTime>(offset) < repeatedEnd) {
            return repeatedEnd - 1;
        }
    }
    return utc + static_cast<FileTime>(offset);
}

std::string hostZoneName() {
    if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
        std::string_view value(tz);
        if (value.front() == ':') value.remove_prefix(1);
        if (!value.empty() && value.front() == '/') {
            if (auto name = nameOfZoneFile(fs::path(std::string(value)))) {
                if (TimeZone::load(*name)) return *name;
            }
        } else if (TimeZone::load(value)) {
            return std::string(value);
        }
    }
    if (auto name = nameOfZoneFile("/etc/localtime")) {
        if (TimeZone::load(*name)) return *name;
    }
    return "UTC";
}

}  // namespace ce
