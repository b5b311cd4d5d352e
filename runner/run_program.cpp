#include "platform/files/process.h"
#include "runner/actions.h"

namespace orlavo::runner {

bool runProgram(RunnerState& state, const ORVItem& event) {
    // The shell's "Open": started and not waited for. An absent parameter string is passed empty.
    return ce::shellOpen(*state.device, event.program.value_or(std::u16string()),
                         event.parameters.value_or(std::u16string()))
        .ok();
}

}  // namespace orlavo::runner
