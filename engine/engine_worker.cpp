#include "engine/engine_worker.h"

#include <chrono>
#include <exception>
#include <optional>
#include <system_error>

#include "engine/recalculation.h"
#include "platform/mutex_lock.h"
#include "platform/named_mutex.h"

namespace orlavo {

void serveRecalculationRequest(const EngineIdentity& identity) {
    const auto& root = identity.root();
    std::optional<ce::NamedMutex> waitMutex =
        ce::NamedMutex::create(root, identity.waitMutexName());
    if (!waitMutex) return;
    // Someone holding the wait mutex already waits to recalculate and will see this request's
    // changes too.
    std::optional<ce::MutexLock> waitLock(std::in_place, *waitMutex, 0);
    if (!waitLock->owns()) return;

    const auto calculationMutex = ce::NamedMutex::create(root, identity.calculationMutexName());
    if (!calculationMutex) return;
    ce::MutexLock calculationLock(*calculationMutex, kCalculationMutexTimeoutMs);
    if (!calculationLock.owns()) return;

    // The next requester may queue now; nobody holds the wait mutex while waiting for the store.
    waitLock.reset();
    waitMutex.reset();
    recalculate(identity);
}

EngineWorker::~EngineWorker() {
    if (thread_.joinable()) (void)stop(ce::kInfinite);
}

bool EngineWorker::start() {
    if (thread_.joinable()) return false;
    ended_.reset();
    try {
        ce::ThreadQueue queue;
        const ce::ThreadId id = queue.id();
        thread_ = std::thread(&EngineWorker::run, std::cref(identity_), std::move(queue),
                              std::ref(ended_));
        threadId_.store(id);
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::this_thread::yield();
    return true;
}

bool EngineWorker::requestRecalculation() const {
    const ce::ThreadId id = threadId_.load();
    return id != ce::kNoThread && ce::postThreadMessage(id, {kRecalculateMessage, 0, 0});
}

bool EngineWorker::stop(std::uint32_t timeoutMs) {
    const ce::ThreadId id = threadId_.exchange(ce::kNoThread);
    if (id == ce::kNoThread || !thread_.joinable()) return false;
    // A full queue refuses the quit message for a moment: nothing new is posted once the id is
    // gone, and the worker takes the queued requests in one go.
    while (!ce::postQuit(id) && !ended_.isSet()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool ended = ended_.wait(timeoutMs);
    thread_.join();
    return ended;
}

void EngineWorker::run(const EngineIdentity& identity, ce::ThreadQueue queue,
                       ce::ManualResetEvent& ended) {
    while (const auto message = queue.getMessage()) {
        if (message->code != kRecalculateMessage) continue;
        // One recalculation serves every request made so far.
        while (queue.peekMessage(ce::Peek::Remove, kRecalculateMessage)) {
        }
        try {
            serveRecalculationRequest(identity);
        } catch (const std::exception&) {
            // Out of memory in the middle of a recalculation drops this request; the next one
            // starts afresh.
        }
    }
    ended.set();
}

}  // namespace orlavo
