// Run-program events that start the recorder (recorder_main.cpp), and what the device log shows of
// their starts: the way the reliability tests see which events ran and how often.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "core/orv_item.h"
#include "platform/store/device_log.h"
#include "platform/base/time.h"
#include "reliability_device.h"

namespace orlavo::reliability {

inline constexpr std::u16string_view kRecorderDevicePath = u"\\Windows\\recorder.exe";

// Copies the recorder into the device.
void installRecorder(const ReliabilityDevice& device);

// A once event `uid` at `time` that starts the recorder with "uid <uid>".
ORVItem recorderEvent(std::uint32_t uid, ce::FileTime time);

// uid -> how often the device log shows a start of the recorder for that event.
std::map<std::uint32_t, int> recorderStarts(const std::vector<ce::LogEntry>& entries);

// One recalculation by the device's engine, loaded in a child process, waited for through the
// engine's change event.
void recalculateInChild(const ReliabilityDevice& device);

// The runner's time triggers (those with arguments; the boot check's carry none).
std::vector<NotificationEntry> runnerTimeTriggers(const ReliabilityDevice& device);

}  // namespace orlavo::reliability
