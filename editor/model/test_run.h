// A test run of one event: the warning the user confirms, then the test-run file in the editor's
// folder and the runner started on it. The runner performs the action at once, without touching
// the store or the engine, and deletes the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/orv_item.h"
#include "core/string_table.h"
#include "platform/base/result.h"
#include "platform/device/device.h"

namespace orlavo::editor {

// The runner beside the editor.
inline constexpr std::u16string_view kRunnerName = u"OrlavoUtil.exe";

// The warning for the event's action; nullopt for an action that cannot be tested (power off and
// codes without a meaning), which then does nothing at all.
std::optional<std::u16string> testRunWarning(const ORVItem& event, const StringTable& texts);

// The runner's command line for a test-run file: "/F=\"<path>\" /TEST=\"1\" ".
std::u16string testRunCommandLine(std::u16string_view filePath);

// Writes the test-run file into `moduleFolder` (a device path ending in "\") and starts the
// runner there on it without waiting. The cause when the file cannot be made (nothing is
// started, and a file begun is deleted again) or the runner cannot be started.
ce::Status startTestRun(ce::Device& device, std::u16string_view moduleFolder, const ORVItem& event);

}  // namespace orlavo::editor
