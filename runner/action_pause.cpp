/*
 * Keeps one process-wide pause function behind pause(); ScopedPauseFunction swaps its own in and
 * restores the previous one when destroyed, so nested scopes unwind in order.
 */
#include "runner/action_pause.h"

#include <thread>
#include <utility>

namespace orlavo::runner {

namespace {

PauseFunction& current() {
    static PauseFunction function = [](std::chrono::milliseconds d) {
        std::this_thread::sleep_for(d);
    };
    return function;
}

}  // namespace

void pause(std::chrono::milliseconds duration) {
    current()(duration);
}

ScopedPauseFunction::ScopedPauseFunction(PauseFunction function)
    : previous_(std::exchange(current(), std::move(function))) {}

ScopedPauseFunction::~ScopedPauseFunction() {
    current() = std::move(previous_);
}

}  // namespace orlavo::runner
