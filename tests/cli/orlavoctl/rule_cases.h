// Events of every rule with their occurrences worked out by hand from a calendar, for the tests
// of agenda and of the calendar export: 29 February, month ends, the n-th workday and weekend day,
// the twelve months the monthly rule searches, skipped occurrences.
#pragma once

#include <functional>
#include <vector>

#include "cli_test_support.h"

namespace orlavo::test {

// Monday 27 April 2009, 10:30:15: the reference of the rules' own table.
inline constexpr const char* kRef = "2009-04-27 10:30:15";

struct RuleCase {
    const char* name;
    std::function<void(ORVItem&)> rule;
    const char* from;
    int days;
    // Every occurrence in the window, worked out from a calendar; "!" before a time marks it
    // skipped.
    std::vector<const char*> expected;
};

// The cases in uid order: the case at index i is the event with uid i + 1.
const std::vector<RuleCase>& ruleCases();

// Every case as an event (uid i + 1, action GPRS off).
std::vector<ORVItem> ruleCaseEvents();

}  // namespace orlavo::test
