// Waiting in tests for something another thread or process brings about: the condition is polled
// until it holds, within a limit far beyond what a loaded machine needs, so that a test never
// relies on how long something takes.
#pragma once

#include <chrono>
#include <thread>

namespace orlavo::test {

// The limit of a wait that is not given one.
inline constexpr std::chrono::seconds kPatience{90};

// Polls the condition every 10 ms; false when it still does not hold after the time.
template <typename Condition>
bool eventually(Condition&& condition, std::chrono::milliseconds timeout = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace orlavo::test
