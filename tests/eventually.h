// Waiting in tests for something another thread or process brings about: the condition is polled
// with a limit far beyond what a loaded machine needs, so a test never relies on how long it takes.
#pragma once

#include <chrono>
#include <thread>

namespace orlavo::test {

// Waits for a condition, polling every 10 ms; false when it is still false after the time.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace orlavo::test
