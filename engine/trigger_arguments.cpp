#include "engine/trigger_arguments.h"

#include "core/text_format.h"

namespace orlavo {

std::vector<std::u16string> triggerArguments(ce::FileTime time,
                                             std::span<const std::uint32_t> uids) {
    std::vector<std::u16string> texts;
    // The runner reads the time as a signed 64-bit number.
    const std::u16string timeText = formatText(u"%d", {static_cast<std::int64_t>(time)});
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
        const std::size_t needed = ids.empty() ? id.size() : ids.size() + 1 + id.size();
        if (count > 0 && (count == kMaxRunnerIdentifiers || needed > room)) flush();
        if (!ids.empty()) ids += u',';
        ids += id;
        ++count;
    }
    if (count > 0) flush();
    return texts;
}

}  // namespace orlavo
