// The nine action queues of one pass: each due event goes to the queue of its action type, and the
// queues are emptied in a fixed order (a started program before anything else, a restart last).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/orv_item.h"

namespace orlavo::runner {

// In execution order.
enum class ActionQueue : std::size_t {
    kRunProgram,
    kSwitchVolume,
    kFlightMode,
    kCallForward,
    kSwitchBluetooth,
    kSwitchWifi,
    kSendSms,
    kGprsOff,
    kRestart,
};
inline constexpr std::size_t kActionQueueCount = 9;

struct QueueRule {
    bool firstOnly = false;  // only the queue's first event is performed
    bool writeBack = false;  // each performed event's run state is written back
};

// The queue of an action code; nullopt for the codes the runner ignores (2, 7, 9, 10, above 12).
std::optional<ActionQueue> queueFor(std::uint16_t actionType);
QueueRule ruleOf(ActionQueue queue);

class ActionQueues {
  public:
    void push(ActionQueue queue, ORVItem event) { at(queue).push_back(std::move(event)); }
    std::vector<ORVItem>& at(ActionQueue queue) { return queues_[static_cast<std::size_t>(queue)]; }
    bool empty(ActionQueue queue) const { return queues_[static_cast<std::size_t>(queue)].empty(); }

  private:
    std::array<std::vector<ORVItem>, kActionQueueCount> queues_;
};

}  // namespace orlavo::runner
