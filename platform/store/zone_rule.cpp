/*
 * Wraps the date library's POSIX time zone behind plain types: parse builds a shared, immutable
 * Rule from rule text, turning any thrown error into nullptr and a message, and periodAt asks that
 * zone which stretch of one offset holds a Unix second.
 */
#include "platform/store/zone_rule.h"

#include <date/ptz.h>

#include <chrono>
#include <exception>

namespace ce::zone_rule {

struct Rule {
    explicit Rule(const std::string& text) : zone(text) {}
    Posix::time_zone zone;
};

// `error` is written only on failure; on success it keeps whatever the caller passed in.
std::shared_ptr<const Rule> parse(const std::string& text, std::string& error) {
    // The library reports a malformed rule by throwing; it stops here.
    try {
        return std::make_shared<const Rule>(text);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "not a zone rule";
    }
    return nullptr;
}

Period periodAt(const Rule& rule, std::int64_t unixSeconds) {
    using std::chrono::seconds;
    const auto info = rule.zone.get_info(date::sys_seconds{seconds{unixSeconds}});
    return Period{info.begin.time_since_epoch().count(), info.end.time_since_epoch().count(),
                  info.offset.count()};
}

}  // namespace ce::zone_rule
