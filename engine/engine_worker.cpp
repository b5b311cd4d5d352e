#include "engine/engine_worker.h"

#include <exception>
#include <optional>
#include <system_error>

#include "engine/recalculation.h"
#include "platform/ipc/mutex_lock.h"
#include "platform/ipc/named_mutex.h"

namespace orlavo {

void serveRecalculationRequest(const EngineIdentity& identity, ce::Device& device) {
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
    recalculate(identity, device);
}

EngineWorker::~EngineWorker() {
    if (thread_.joinable()) (void)stop(ce::kInfinite);
}

bool EngineWorker::start() {
    if (thread_.joinable()) return false;
    ended_.reset();
    queue_.open();
    try {
        thread_ = std::thread(&EngineWorker::run, this);
    } catch (const std::system_error&) {
        queue_.postQuit();
        return false;
    }
    std::this_thread::yield();
    return true;
}

bool EngineWorker::requestRecalculation() {
    return queue_.postRequest();
}

bool EngineWorker::stop(std::uint32_t timeoutMs) {
    if (!thread_.joinable()) return false;
    queue_.postQuit();
    const bool ended = ended_.wait(timeoutMs);
    thread_.join();
    return ended;
}

bool EngineWorker::stopIfIdle() {
    if (!thread_.joinable() || !queue_.postQuitIfIdle()) return false;
    thread_.join();
    return true;
}

void EngineWorker::run() {
    while (queue_.take() == RequestQueue::Message::Recalculate) {
        // One recalculation serves every request made so far.
        queue_.dropQueuedRequests();
        try {
            serveRecalculationRequest(identity_, device_);
        } catch (const std::exception&) {
            // Out of memory in the middle of a recalculation drops this request; the next one
            // starts afresh.
        }
    }
    ended_.set();
}

}  // namespace orlavo
