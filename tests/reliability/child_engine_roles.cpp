// The roles that drive the device's engine library as the editor and the runner bind it, and the
// holder of a named mutex.
#include <unistd.h>

#include <iostream>
#include <optional>
#include <random>
#include <thread>

#include "child_roles.h"
#include "engine/orlavo_engine_api.h"
#include "platform/files/library.h"
#include "platform/ipc/named_mutex.h"
#include "shared_store.h"

namespace orlavo::reliability {

namespace {

using Clock = std::chrono::steady_clock;

struct BoundEngine {
    ce::Library library;
    CalculateEventsFunction* calculate = nullptr;
};

// Loads the engine library from kEngineDevicePath on the device and looks up
// kCalculateEventsExport in it; either failure gives nullopt. The library is moved into the
// result, so the caller owns it for as long as it uses the function pointer.
std::optional<BoundEngine> bindEngine(const ce::DeviceRoot& device) {
    auto library = ce::Library::load(device, kEngineDevicePath);
    if (!library) return std::nullopt;
    auto* calculate = library->function<CalculateEventsFunction>(kCalculateEventsExport);
    if (calculate == nullptr) return std::nullopt;
    return BoundEngine{std::move(*library), calculate};
}

}  // namespace

// Calls the engine over and over with short random pauses until the deadline, then times the
// unload. The do-while makes at least one call even when the duration is zero. A non-zero result
// is counted as posted.
int runCalculator(const ChildContext& context, std::chrono::milliseconds duration) {
    auto engine = bindEngine(context.device);
    if (!engine) return fail("calculator: cannot bind the engine");
    // Seeding with the process id gives each concurrent child its own pattern of pauses.
    std::mt19937 random(static_cast<std::mt19937::result_type>(::getpid()));
    const auto deadline = Clock::now() + duration;
    std::uint64_t calls = 0;
    std::uint64_t posted = 0;
    do {
        ++calls;
        if (engine->calculate() != 0) ++posted;
        // random() % 10 is 0 to 9, so each pause lasts 1 to 10 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 10));
    } while (Clock::now() < deadline);
    // The unload lets the worker finish the request it holds, as the runner's exit does.
    const auto start = Clock::now();
    engine->library.unload();
    // Adding 0.5 before the cast rounds to the nearest millisecond; for example, 2.6 ms is
    // reported as 3.
    say("done ops=" + std::to_string(calls) + " posted=" + std::to_string(posted) +
        " unload_ms=" + std::to_string(static_cast<long>(msSince(start) + 0.5)));
    return 0;
}

// Never returns on its own. "ready" is said only after the engine is bound, so the test can tell
// when killing it interrupts a loaded engine. Its pauses last 0 to 2999 µs.
int runCalcLoop(const ChildContext& context) {
    auto engine = bindEngine(context.device);
    if (!engine) return fail("calc-loop: cannot bind the engine");
    std::mt19937 random(static_cast<std::mt19937::result_type>(::getpid()));
    say("ready");
    for (;;) {
        (void)engine->calculate();
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    }
}

int runEngine(const ChildContext& context) {
    auto engine = bindEngine(context.device);
    if (!engine) return fail("engine: cannot bind the engine");
    say("ready");
    std::string command;
    // Lines other than "calc" and "quit" are ignored. At the end of stdin the role returns 0
    // without the timed unload.
    while (std::getline(std::cin, command)) {
        if (command == "calc") {
            say("calc " + std::to_string(engine->calculate()));
        } else if (command == "quit") {
            const auto start = Clock::now();
            engine->library.unload();
            say("unloaded " + std::to_string(static_cast<long>(msSince(start) + 0.5)));
            return 0;
        }
    }
    return 0;
}

// Fails unless the named mutex is both created and acquired within kChildLockTimeoutMs.
int runHold(const ChildContext& context, std::u16string_view mutexName) {
    auto mutex = ce::NamedMutex::create(context.device, mutexName);
    if (!mutex || !ce::isAcquired(mutex->wait(kChildLockTimeoutMs))) return fail("hold: not taken");
    say("held");
    // pause() returns only after a signal is handled, so the loop keeps the process alive, and
    // still owning the mutex, until a signal kills it.
    for (;;) ::pause();  // until killed, still the owner
}

}  // namespace orlavo::reliability
