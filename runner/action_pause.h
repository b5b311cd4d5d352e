// The runner's waits (radio polls, pauses between device calls, the notification sound). On the
// device they are real sleeps; tests put their own function in place to run fast and to see
// which pauses were taken.
#pragma once

#include <chrono>
#include <functional>

namespace orlavo::runner {

using PauseFunction = std::function<void(std::chrono::milliseconds)>;

// Waits through the current pause function (a real sleep unless replaced).
void pause(std::chrono::milliseconds duration);

// Replaces the pause function for its own lifetime. The runner is single-threaded; so is the use
// of this.
class ScopedPauseFunction {
  public:
    explicit ScopedPauseFunction(PauseFunction function);
    ScopedPauseFunction(const ScopedPauseFunction&) = delete;
    ScopedPauseFunction& operator=(const ScopedPauseFunction&) = delete;
    ~ScopedPauseFunction();

  private:
    PauseFunction previous_;
};

}  // namespace orlavo::runner
