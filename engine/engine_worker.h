// The engine's worker thread: CalculateEvents only posts a request to it, and the worker merges
// the requests and recalculates, so no caller ever waits for the store or the notification
// database.
//
// Across every process that has loaded the engine, at most one recalculation runs (the
// calculation mutex) and at most one more waits behind it (the wait mutex, taken without
// waiting); requests made meanwhile are merged into the waiting one or dropped.
#pragma once

#include <cstdint>
#include <thread>

#include "engine/engine_identity.h"
#include "engine/request_queue.h"
#include "platform/ipc/manual_reset_event.h"
#include "platform/device/device.h"

namespace orlavo {

inline constexpr std::uint32_t kCalculationMutexTimeoutMs = 180'000;
inline constexpr std::uint32_t kWorkerStopTimeoutMs = 180'000;

class EngineWorker {
  public:
    // The identity must outlive the worker. `device` is the identity's device, used by the
    // worker's thread alone from its start on.
    EngineWorker(const EngineIdentity& identity, ce::Device device)
        : identity_(identity), device_(std::move(device)) {}
    EngineWorker(const EngineWorker&) = delete;
    EngineWorker& operator=(const EngineWorker&) = delete;
    // A worker still running is stopped without a time limit.
    ~EngineWorker();

    // Starts the thread; false when it could not be created. Its queue takes requests before the
    // thread runs, so a request posted right after the start is never lost.
    [[nodiscard]] bool start();

    // Queues a recalculation request; false when there is no worker or the queue refused it.
    [[nodiscard]] bool requestRecalculation();

    // Queues the quit message behind the requests already posted, so they are served first, and
    // waits up to timeoutMs for the loop to end. True when it ended in time. Either way the thread
    // is joined before this returns: the library's code must stay in memory while the thread runs
    // it, and every wait of the loop is bounded, so the join ends.
    bool stop(std::uint32_t timeoutMs);

    // Stops the worker only when it idles, which takes no time; a worker in the middle of a
    // request is left running. For the end of the process, which must not wait for a request.
    bool stopIfIdle();

  private:
    void run();

    const EngineIdentity& identity_;
    // One connection to device.db for the worker's whole life, rather than one per call: that made
    // one recalculation take about 100 ms.
    ce::Device device_;
    RequestQueue queue_;
    std::thread thread_;
    ce::ManualResetEvent ended_;
};

// Serves one (merged) request under the wait and calculation mutexes: the recalculation, or
// nothing when another process already waits to recalculate or a mutex cannot be had. `device` is
// the worker's (see recalculate()).
void serveRecalculationRequest(const EngineIdentity& identity, ce::Device& device);

}  // namespace orlavo
