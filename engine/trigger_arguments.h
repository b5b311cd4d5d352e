// The command lines that the runner is started with for the nearest occurrence:
// "/T=\"<time>\" /ID=\"<uid>,<uid>,...\"", the time as a signed decimal FILETIME and the
// identifiers in the order of the active set.
//
// The runner keeps the first 259 characters of its command line and the first 32 identifiers, so
// one text never holds more than that: a cut text would lose events or, cut inside a number,
// name another event. A group that does not fit one text is split into several, each to be armed
// as a trigger of its own at the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/time.h"

namespace orlavo {

inline constexpr std::u16string_view kTriggerArgumentsFormat = u"/T=\"%s\" /ID=\"%s\"";
inline constexpr std::size_t kMaxRunnerCommandLine = 259;
inline constexpr std::size_t kMaxRunnerIdentifiers = 32;

// One text per share of the identifiers, in their order; none for an empty list.
std::vector<std::u16string> triggerArguments(ce::FileTime time,
                                             std::span<const std::uint32_t> uids);

// The occurrence time of a text made by triggerArguments(); nullopt for any other text.
std::optional<ce::FileTime> triggerArgumentsTime(std::u16string_view arguments);

}  // namespace orlavo
