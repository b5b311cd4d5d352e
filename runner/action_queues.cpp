/*
 * Maps action codes to their queues and gives each queue its performing rule; a code without a
 * queue yields nullopt and is not queued at all.
 */
#include "runner/action_queues.h"

namespace orlavo::runner {

std::optional<ActionQueue> queueFor(std::uint16_t actionType) {
    switch (actionType) {
        case CALL_FORWARD:
            return ActionQueue::kCallForward;
        case SEND_SMS:
            return ActionQueue::kSendSms;
        case FLIGHT_MODE:
            return ActionQueue::kFlightMode;
        case SWITCH_BT:
            return ActionQueue::kSwitchBluetooth;
        case RUN_PROGRAM:
            return ActionQueue::kRunProgram;
        case RESTART:
            return ActionQueue::kRestart;
        case GPRS_OFF:
            return ActionQueue::kGprsOff;
        case SWITCH_WIFI:
            return ActionQueue::kSwitchWifi;
        case SWITCH_VOLUME:
            return ActionQueue::kSwitchVolume;
        default:
            return std::nullopt;  // POWER_OFF and the unassigned codes perform nothing
    }
}

// Volume performs every event and writes none back; GPRS off and restart perform only their first
// event, without write-back; every other queue performs each event and writes each back.
QueueRule ruleOf(ActionQueue queue) {
    switch (queue) {
        case ActionQueue::kSwitchVolume:
            return {false, false};
        case ActionQueue::kGprsOff:
        case ActionQueue::kRestart:
            return {true, false};
        default:
            return {false, true};
    }
}

}  // namespace orlavo::runner
