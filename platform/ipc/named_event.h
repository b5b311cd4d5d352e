// Named auto-reset events of a device, shared by every process of it. A signal stays until one wait
// consumes it; a set with several waiters releases one of them. An event exists only while some
// live process has a handle to it, so open() tells whether another program (an editor's change
// listener, a runner in its handshake) is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/files/device_root.h"
#include "platform/ipc/ipc_object.h"
#include "platform/base/wait_timeout.h"

namespace ce {

enum class EventWait { Signaled, TimedOut, Failed };

class NamedEvent {
  public:
    // Opens the event of that name, creating it (not signalled) when no live process has it.
    static std::optional<NamedEvent> create(const DeviceRoot& root, std::u16string_view name);
    // Fails when no live process has an event of that name. A process that wants to learn whether
    // someone else has it must not hold a handle itself.
    static std::optional<NamedEvent> open(const DeviceRoot& root, std::u16string_view name);

    NamedEvent(NamedEvent&&) noexcept = default;
    NamedEvent& operator=(NamedEvent&&) noexcept = default;

    bool alreadyExisted() const { return existed_; }

    // Signals the event; wakes every waiter so that one of them takes the signal even when another
    // is killed while being woken.
    [[nodiscard]] bool set();
    // Consumes the signal, waiting for it up to timeoutMs (0 only tries).
    [[nodiscard]] EventWait wait(std::uint32_t timeoutMs = kInfinite);

  private:
    friend struct WaitAnyAccess;
    NamedEvent(detail::ObjectRef ref, bool existed) : ref_(std::move(ref)), existed_(existed) {}
    std::uint32_t* word() const;

    detail::ObjectRef ref_;
    bool existed_ = false;
};

struct WaitAnyResult {
    EventWait status = EventWait::Failed;
    std::size_t index = 0;  // of the event whose signal was consumed, when Signaled
};

// Waits until any of the events (1 to 128) is signalled and consumes the signal of the lowest
// signalled index only; the others keep theirs.
[[nodiscard]] WaitAnyResult waitAny(std::span<NamedEvent* const> events,
                                    std::uint32_t timeoutMs = kInfinite);

}  // namespace ce
