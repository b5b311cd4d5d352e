/*
 * Runs each radio session as a queue of pending answers that one thread per session drains. A
 * command opens the phone state afresh, applies its change to the database at once, then posts its
 * result and any notification with a due time of now plus the session's answer delay. The thread
 * sleeps until the front entry is due and calls the matching callback with the lock released.
 * Command identifiers come from a counter guarded by the same mutex as the queue. Destroying the
 * session stops and joins the thread and discards whatever is still queued.
 */
#include "platform/phone/radio_interface.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/phone/phone_state.h"
#include "platform/base/text.h"

namespace ce {

namespace {

using Clock = std::chrono::steady_clock;

// An answer or notification waiting for its time on the radio layer's thread.
struct Delivery {
    Clock::time_point due;
    // Picks the callback: true goes to the result callback with commandId, false to the
    // notification callback, which gets no identifier.
    bool isResult = true;
    std::uint32_t code = 0;
    std::int32_t commandId = 0;
    std::vector<std::uint8_t> data;
};

std::u16string addressText(const RILADDRESS& address) {
    // Copies characters up to the first zero. An address with no zero in its 256 characters is
    // taken whole.
    std::u16string text;
    for (const char16_t c : address.address) {
        if (c == 0) break;
        text += c;
    }
    return text;
}

}  // namespace

struct RilSession::Impl {
    Impl(DeviceRoot deviceRoot, RilResultCallback resultCallback, RilNotifyCallback notifyCallback,
         std::uint32_t classes, std::uint32_t callbackParam, std::chrono::milliseconds delay)
        : root(std::move(deviceRoot)),
          result(resultCallback),
          notify(notifyCallback),
          notificationClasses(classes),
          param(callbackParam),
          answerDelay(delay) {
        // The thread starts in the body, after every member it uses (mutex, queue, flags) has been
        // constructed.
        thread = std::thread([this] { run(); });
    }

    ~Impl() {
        {
            // Setting the flag under the lock keeps run from testing it and then starting to wait
            // after the notify, which would leave join waiting forever.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        // join returns only once any callback in progress has returned, so after destruction no
        // callback runs.
        thread.join();
    }

    // The radio layer's thread: delivers each answer when it is due, in the order sent.
    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            if (stopping) return;
            if (queue.empty()) {
                // After every wakeup the loop rechecks from the top, so spurious wakeups and new
                // posts are handled the same way.
                wake.wait(lock);
                continue;
            }
            if (Clock::now() < queue.front().due) {
                // Only the front entry's due time is awaited. Entries behind it wait their turn,
                // which keeps the order of posting.
                wake.wait_until(lock, queue.front().due);
                continue;
            }
            Delivery next = std::move(queue.front());
            queue.pop_front();
            // The lock is released during the callback, so a callback can send commands, which
            // take identifiers and post under this same mutex.
            lock.unlock();
            // The pointer refers into next, which lives only for this iteration, so a callback
            // must copy what it keeps. Empty data arrives as null with size 0.
            const void* data = next.data.empty() ? nullptr : next.data.data();
            const auto size = static_cast<std::uint32_t>(next.data.size());
            if (next.isResult) {
                if (result != nullptr) result(next.code, next.commandId, data, size, param);
            } else if (notify != nullptr) {
                notify(next.code, data, size, param);
            }
            lock.lock();
        }
    }

    void post(Delivery delivery) {
        // The due time is fixed at posting. With an "Answer Delay" of 200, the callback runs no
        // sooner than 200 ms after the post.
        delivery.due = Clock::now() + answerDelay;
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(delivery));
        }
        wake.notify_all();
    }

    void answer(std::int32_t id, bool ok, std::vector<std::uint8_t> data = {}) {
        post({Clock::time_point{}, true, ok ? RIL_RESULT_OK : RIL_RESULT_ERROR, id,
              std::move(data)});
    }

    void notifyChange(std::uint32_t code) {
        // Only classes the session asked for pass. RIL_NOTIFY_GPRS masked with 0xFFFF0000 gives
        // 0x00020000, which RIL_NCLASS_ALL (0x00FF0000) lets through; a session opened with
        // 0x00010000 drops it.
        if ((code & 0xFFFF0000u & notificationClasses) == 0) return;
        post({Clock::time_point{}, false, code, 0, {}});
    }

    // The phone for one command, or nullopt when it is refused at once.
    std::optional<PhoneState> commandPhone() {
        // The phone is reopened for each command, so knob or state changes made in between apply
        // to the next command.
        auto phone = PhoneState::open(root);
        if (!phone || phone->knob(kRadioKnobs, u"Reject Commands") != 0) return std::nullopt;
        return phone;
    }

    // A forwarding command for a reason: the phone to change and the command's id in `id`;
    // nullopt with `id` the result to return when the command ends here: refused at once, or
    // answered with an error because without the radio the network cannot be asked.
    std::optional<PhoneState> forwardingCommand(std::uint32_t reason, std::int32_t& id) {
        // Only reasons 1 through 4 are accepted. 0 or 5 end with RIL_E_INVALIDARG before the phone
        // is even opened.
        if (reason < RIL_FWDREASON_UNCONDITIONAL || reason > RIL_FWDREASON_NOTREACHABLE) {
            id = RIL_E_INVALIDARG;
            return std::nullopt;
        }
        auto phone = commandPhone();
        if (!phone) {
            id = RIL_E_FAIL;
            return std::nullopt;
        }
        // The identifier is taken before the radio check. With the radio off, the caller still
        // gets a positive id and learns of the failure only through the error result.
        id = nextId();
        if (!phone->radioOn()) {
            answer(id, false);
            return std::nullopt;
        }
        return phone;
    }

    std::int32_t nextId() {
        std::lock_guard lock(mutex);
        // Identifiers start at 1 and rise by one for each command of this session, whether or not
        // the command succeeds.
        return ++lastId;
    }

    DeviceRoot root;
    RilResultCallback result;
    RilNotifyCallback notify;
    std::uint32_t notificationClasses;
    std::uint32_t param;
    std::chrono::milliseconds answerDelay;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Delivery> queue;
    bool stopping = false;
    std::int32_t lastId = 0;
    std::thread thread;
};

std::optional<RilSession> RilSession::initialize(const DeviceRoot& root, std::uint32_t port,
                                                 RilResultCallback result, RilNotifyCallback notify,
                                                 std::uint32_t notificationClasses,
                                                 std::uint32_t param) {
    auto phone = PhoneState::open(root);
    // The phone state is opened only to check these conditions, then dropped; each command opens
    // its own.
    if (!phone || port != 1 || !phone->hasPhone() ||
        phone->knob(kRadioKnobs, u"Refuse Session") != 0) {
        return std::nullopt;
    }
    // The delay is read once here, so a later change to the knob does not affect this session.
    const std::chrono::milliseconds delay(phone->knob(kRadioKnobs, u"Answer Delay"));
    return RilSession(
        std::make_unique<Impl>(root, result, notify, notificationClasses, param, delay));
}

RilSession::RilSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RilSession::RilSession(RilSession&&) noexcept = default;
RilSession& RilSession::operator=(RilSession&&) noexcept = default;
RilSession::~RilSession() = default;

std::int32_t RilSession::getEquipmentState() {
    // A query, not a command: the "Reject Commands" knob leaves it alone.
    auto phone = PhoneState::open(impl_->root);
    if (!phone) return RIL_E_FAIL;
    const bool on = phone->radioOn();
    // Radio on gives the full state with both flags 1; radio off gives the minimum state with both
    // flags 0.
    const RILEQUIPMENTSTATE state{sizeof(RILEQUIPMENTSTATE), 0x0F,
                                  on ? RIL_EQSTATE_FULL : RIL_EQSTATE_MINIMUM, on ? 1u : 0u,
                                  on ? 1u : 0u};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&state);
    const std::int32_t id = impl_->nextId();
    // The answer carries a 20-byte copy of the structure, so the local state need not outlive this
    // call.
    impl_->answer(id, true, std::vector<std::uint8_t>(bytes, bytes + sizeof state));
    return id;
}

std::int32_t RilSession::removeCallForwarding(std::uint32_t reason, std::uint32_t infoClasses) {
    std::int32_t id = 0;
    auto phone = impl_->forwardingCommand(reason, id);
    // A refused command returns its negative error and posts nothing. With the radio off, id is
    // positive and the error answer is already queued.
    if (!phone) return id;
    auto tx = phone->db().begin(DeviceDb::TransactionKind::Write);
    auto q =
        tx ? phone->db().prepare("DELETE FROM phone_forwarding WHERE reason = ?1") : std::nullopt;
    const bool ok = q && q->bind(1, reason) && q->run() && tx->commit();
    if (ok) {
        (void)phone->log("call-forwarding",
                         {{"action", "remove"}, {"reason", reason}, {"infoClasses", infoClasses}});
        impl_->notifyChange(RIL_NOTIFY_CALLFORWARDING);
    }
    impl_->answer(id, ok);
    return id;
}

std::int32_t RilSession::addCallForwarding(std::uint32_t reason,
                                           const RILCALLFORWARDINGSETTINGS& s) {
    std::int32_t id = 0;
    auto phone = impl_->forwardingCommand(reason, id);
    if (!phone) return id;
    // The address is stored as UTF-8, up to its first zero character.
    const std::string number = toUtf8(addressText(s.address));
    auto tx = phone->db().begin(DeviceDb::TransactionKind::Write);
    auto q = tx ? phone->db().prepare(
                      "INSERT OR REPLACE INTO phone_forwarding(reason, size, param_mask, status, "
                      "info_classes, address_size, address_mask, address_type, address_plan, "
                      "address, delay) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
                : std::nullopt;
    // Each field is stored as passed, whatever paramMask says. The sub-address appears only in the
    // log, by its size.
    const bool ok = q && q->bind(1, reason) && q->bind(2, s.size) && q->bind(3, s.paramMask) &&
                    q->bind(4, s.status) && q->bind(5, s.infoClasses) &&
                    q->bind(6, s.address.size) && q->bind(7, s.address.paramMask) &&
                    q->bind(8, s.address.type) && q->bind(9, s.address.numPlan) &&
                    q->bind(10, number) && q->bind(11, s.delayTime) && q->run() && tx->commit();
    if (ok) {
        (void)phone->log("call-forwarding", {{"action", "add"},
                                             {"reason", reason},
                                             {"size", s.size},
                                             {"paramMask", s.paramMask},
                                             {"status", s.status},
                                             {"infoClasses", s.infoClasses},
                                             {"addressSize", s.address.size},
                                             {"addressParamMask", s.address.paramMask},
                                             {"addressType", s.address.type},
                                             {"numPlan", s.address.numPlan},
                                             {"number", number},
                                             {"subAddressSize", s.subAddress.size},
                                             {"delay", s.delayTime}});
        impl_->notifyChange(RIL_NOTIFY_CALLFORWARDING);
    }
    impl_->answer(id, ok);
    return id;
}

std::int32_t RilSession::setGprsAttached(bool attached) {
    auto phone = impl_->commandPhone();
    if (!phone) return RIL_E_FAIL;
    const std::int32_t id = impl_->nextId();
    // Detaching works with the radio off too (there is nothing to leave); attaching needs it.
    if (attached && !phone->radioOn()) {
        impl_->answer(id, false);
        return id;
    }
    const bool ok = phone->setValue(kGprsAttached, attached ? 1 : 0);
    // The log entry and the GPRS notification follow only a committed change, while the answer
    // reports the outcome either way.
    if (ok) {
        (void)phone->log("gprs", {{"attached", attached}});
        impl_->notifyChange(RIL_NOTIFY_GPRS);
    }
    impl_->answer(id, ok);
    return id;
}

std::optional<std::vector<CallForwarding>> readCallForwarding(const DeviceRoot& root) {
    auto phone = PhoneState::open(root);
    // Each step runs only if the one before succeeded, and a failure anywhere up to preparing the
    // query gives nullopt. An empty table gives an empty vector.
    auto tx = phone ? phone->db().begin(DeviceDb::TransactionKind::Read) : std::nullopt;
    auto q = tx ? phone->db().prepare(
                      "SELECT reason, size, param_mask, status, info_classes, address_size, "
                      "address_mask, address_type, address_plan, address, delay "
                      "FROM phone_forwarding ORDER BY reason")
                : std::nullopt;
    if (!q) return std::nullopt;
    std::vector<CallForwarding> rows;
    while (q->step() == Query::Step::Row) {
        const auto u = [&](int column) {
            // Stored integers are narrowed back to 32 bits, matching the unsigned fields they were
            // written from.
            return static_cast<std::uint32_t>(q->columnInt64(column));
        };
        rows.push_back({u(0), u(1), u(2), u(3), u(4), u(5), u(6), u(7), u(8),
                        toUtf16(q->columnText(9)), u(10)});
    }
    return rows;
}

}  // namespace ce
