/*
 * Builds run-program events that start the recorder and reads their starts back from the device
 * log. It also drives one engine recalculation in a child process. Each event carries "uid <n>" as
 * its arguments, so recorderStarts can tie every logged start back to its event by parsing that
 * prefix.
 */
#include "recorder_events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ipc/named_event.h"
#include "platform/base/text.h"
#include "shared_store.h"

namespace orlavo::reliability {

void installRecorder(const ReliabilityDevice& device) {
    std::filesystem::copy_file(RECORDER, device.host(kRecorderDevicePath));
}

ORVItem recorderEvent(std::uint32_t uid, ce::FileTime time) {
    return programEvent(uid, time, std::u16string(kRecorderDevicePath),
                        ce::toUtf16("uid " + std::to_string(uid)));
}

std::map<std::uint32_t, int> recorderStarts(const std::vector<ce::LogEntry>& entries) {
    const std::string recorder = ce::toUtf8(kRecorderDevicePath);
    std::map<std::uint32_t, int> starts;
    for (const auto& entry : entries) {
        if (entry.kind != "program" || entry.fields.value("path", "") != recorder) continue;
        const std::string arguments = entry.fields.value("arguments", "");
        // Starts with other arguments, such as "event 3", are skipped; "uid 12" counts one start
        // for event 12.
        if (arguments.rfind("uid ", 0) != 0) continue;
        ++starts[static_cast<std::uint32_t>(std::stoul(arguments.substr(4)))];
    }
    return starts;
}

void recalculateInChild(const ReliabilityDevice& device) {
    // The change event is opened before the engine child starts, so the wait below is on a handle
    // that already exists when the recalculation signals it.
    auto changed = ce::NamedEvent::create(device.root(), kChangeEventName);
    ASSERT_TRUE(changed);
    auto engine = device.child("engine");
    // The child's exchange runs in order: "ready", then "calc" answered by "calc 1", then "quit"
    // answered by a line starting "unloaded". The first mismatch returns from this helper through
    // the failed ASSERT.
    ASSERT_EQ(engine->readLine(), "ready");
    ASSERT_TRUE(engine->writeLine("calc"));
    ASSERT_EQ(engine->readLine(), "calc 1");
    ASSERT_EQ(changed->wait(60'000), ce::EventWait::Signaled);
    ASSERT_TRUE(engine->writeLine("quit"));
    ASSERT_TRUE(engine->readLine().value_or("").starts_with("unloaded"));
}

std::vector<NotificationEntry> runnerTimeTriggers(const ReliabilityDevice& device) {
    auto entries = device.runnerNotifications();
    // Drops every trigger that is not a time trigger, and time triggers without arguments such as
    // the boot check's.
    std::erase_if(entries, [](const NotificationEntry& entry) {
        return entry.trigger.type != ce::TriggerType::Time || entry.trigger.arguments.empty();
    });
    return entries;
}

}  // namespace orlavo::reliability
