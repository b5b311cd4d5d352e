// One pass of the runner: started with a command line, it re-arms the engine, performs the due
// events' actions in their fixed order with their write-backs, plays the notification sound and
// ends. Nothing it meets is an error: every path ends the pass normally.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/change_handshake.h"
#include "core/store_identity.h"
#include "runner/action_handlers.h"
#include "runner/runner_state.h"

namespace orlavo::runner {

// The runner copies at most this much of its command line.
inline constexpr std::size_t kCommandLineLimit = 259;

// The pass reads the time (the early-fire check) from the clock of the state's device.
struct PassOptions {
    std::uint32_t lockTimeoutMs = kFileLockTimeoutMs;
    std::uint32_t answerTimeoutMs = kEditorAnswerTimeoutMs;
};

// The state of a runner whose own file is `modulePath` (a device path) on `device`: its folder,
// the engine path beside it and the phone flag.
RunnerState makeRunnerState(ce::Device& device, std::u16string_view modulePath);

void runPass(RunnerState& state, std::u16string_view commandLine, ActionHandlers& actions,
             const PassOptions& options = {});

}  // namespace orlavo::runner
