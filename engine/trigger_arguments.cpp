/*
 * Builds the runner's trigger command lines and reads their time back. triggerArguments packs
 * identifiers greedily into texts and starts a new text when the next identifier would pass the
 * character room or the identifier cap. triggerArgumentsTime checks only the prefix and the quoted
 * digits that follow it.
 */
#include "engine/trigger_arguments.h"

#include <limits>

#include "core/text_format.h"

namespace orlavo {

std::vector<std::u16string> triggerArguments(ce::FileTime time,
                                             std::span<const std::uint32_t> uids) {
    std::vector<std::u16string> texts;
    // The runner reads the time as a signed 64-bit number.
    const std::u16string timeText = formatText(u"%d", {static_cast<std::int64_t>(time)});
    // frame is the length of a text with an empty identifier list, so room is what the identifiers
    // may use; for an 18-digit time the format's 12 fixed characters give a frame of 30 and a room
    // of 229.
    const std::size_t frame = formatText(kTriggerArgumentsFormat, {timeText, u""}).size();
    const std::size_t room = kMaxRunnerCommandLine - frame;

    std::u16string ids;
    std::size_t count = 0;
    const auto flush = [&] {
        texts.push_back(formatText(kTriggerArgumentsFormat, {timeText, ids}));
        ids.clear();
        count = 0;
    };
    for (const std::uint32_t uid : uids) {
        const std::u16string id = formatText(u"%d", {uid});
        // Every identifier but the first needs one comma before it.
        const std::size_t needed = ids.empty() ? id.size() : ids.size() + 1 + id.size();
        // count > 0 keeps a first identifier from flushing an empty text; with 32 identifiers
        // already in a text, the 33rd starts a new one.
        if (count > 0 && (count == kMaxRunnerIdentifiers || needed > room)) flush();
        if (!ids.empty()) ids += u',';
        ids += id;
        ++count;
    }
    if (count > 0) flush();
    return texts;
}

std::optional<ce::FileTime> triggerArgumentsTime(std::u16string_view arguments) {
    const std::u16string_view prefix =
        kTriggerArgumentsFormat.substr(0, kTriggerArgumentsFormat.find(u'%'));
    // The prefix is the format's text before its first placeholder; whatever follows the closing
    // quote of the time is not checked.
    if (!arguments.starts_with(prefix)) return std::nullopt;
    const std::u16string_view rest = arguments.substr(prefix.size());
    const std::size_t end = rest.find(u'"');
    // At most 19 digits: the signed 64-bit range the text is written in.
    if (end == std::u16string_view::npos || end == 0 || end > 19) return std::nullopt;
    ce::FileTime time = 0;
    for (const char16_t c : rest.substr(0, end)) {
        if (c < u'0' || c > u'9') return std::nullopt;
        time = time * 10 + static_cast<ce::FileTime>(c - u'0');
    }
    // Nineteen digits can go beyond the signed 64-bit maximum that the time was written in, so
    // such text is rejected instead of returned.
    if (time > static_cast<ce::FileTime>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    return time;
}

}  // namespace orlavo
