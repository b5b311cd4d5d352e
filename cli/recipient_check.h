// Whether the recipients of an SMS event are phone numbers as the runner will send to them.
#pragma once

#include <string>
#include <vector>

#include "core/orv_item.h"

namespace orlavo::cli {

// One line for each recipient that is not a phone number (digits with an optional leading "+")
// once the runner has cleaned it; none for another action.
std::vector<std::string> recipientWarnings(const ORVItem& event);

}  // namespace orlavo::cli
