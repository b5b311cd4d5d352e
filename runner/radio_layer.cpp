// Call forwarding and GPRS through the radio interface layer: a short session of their own that
// first checks that the radio answers, then the commands, then closes.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/phone/radio_interface.h"
#include "runner/action_pause.h"
#include "runner/actions.h"

namespace orlavo::runner {

namespace {

using std::chrono::milliseconds;

constexpr std::uint32_t kPort = 1;
constexpr std::uint32_t kCallbackParam = 0x55AA55AA;  // unused by the callbacks
constexpr milliseconds kPollInterval{100};
constexpr milliseconds kAnswerTimeout{5000};
constexpr milliseconds kForwardingPause{1000};
constexpr std::size_t kForwardNumberChars = 128;

enum Result : int { kDone = 1, kNoSession = -1, kNoAnswer = -2, kRejected = -3 };

// Process-wide session state. The radio layer's thread writes the answer and the equipment state;
// the runner's thread only waits for the flag's first change.
std::atomic<bool> g_answered{false};
std::mutex g_equipmentMutex;
ce::RILEQUIPMENTSTATE g_lastEquipmentState{};
ce::RILCALLFORWARDINGSETTINGS g_forwardingSettings{};

void resultCallback(std::uint32_t, std::int32_t, const void* data, std::uint32_t size,
                    std::uint32_t) {
    if (data != nullptr && size > 0) {
        std::lock_guard lock(g_equipmentMutex);
        std::memcpy(&g_lastEquipmentState, data,
                    std::min<std::size_t>(size, sizeof g_lastEquipmentState));
    }
    g_answered.store(true, std::memory_order_release);
}

void notifyCallback(std::uint32_t, const void*, std::uint32_t, std::uint32_t) {}

// Opens the session and waits for the radio to answer the equipment-state probe; the result code
// when that fails.
std::optional<ce::RilSession> openSession(const RunnerState& state, int& result) {
    g_answered.store(false);
    auto session = ce::RilSession::initialize(state.root(), kPort, resultCallback, notifyCallback,
                                              ce::RIL_NCLASS_ALL, kCallbackParam);
    if (!session) {
        result = kNoSession;
        return std::nullopt;
    }
    (void)session->getEquipmentState();
    milliseconds waited{0};
    while (!g_answered.load(std::memory_order_acquire)) {
        if (waited > kAnswerTimeout) {
            result = kNoAnswer;
            return std::nullopt;  // the session closes here, dropping the late answer
        }
        pause(kPollInterval);
        waited += kPollInterval;
    }
    return session;
}

std::uint32_t rilReason(std::uint16_t reason) {
    switch (reason) {
        case kForwardNoReply:
            return ce::RIL_FWDREASON_NOREPLY;
        case kForwardBusy:
            return ce::RIL_FWDREASON_MOBILEBUSY;
        case kForwardNotReachable:
            return ce::RIL_FWDREASON_NOTREACHABLE;
        default:
            return ce::RIL_FWDREASON_UNCONDITIONAL;
    }
}

void fillForwardingSettings(std::u16string_view number, std::uint32_t reason,
                            std::uint16_t noReplyIndex) {
    g_forwardingSettings = {};
    auto& s = g_forwardingSettings;
    s.size = sizeof s;
    s.paramMask = ce::RIL_PARAM_CFS_STATUS | ce::RIL_PARAM_CFS_INFOCLASSES |
                  ce::RIL_PARAM_CFS_ADDRESS | ce::RIL_PARAM_CFS_DELAYTIME;
    s.status = 1;
    s.infoClasses = ce::RIL_INFOCLASS_VOICE;
    s.address.size = sizeof s.address;
    s.address.paramMask = ce::RIL_PARAM_A_TYPE | ce::RIL_PARAM_A_NUMPLAN | ce::RIL_PARAM_A_ADDRESS;
    s.address.type = ce::RIL_ADDRTYPE_INTERNATIONAL;
    s.address.numPlan = 0;
    const std::size_t count = std::min(number.size(), kForwardNumberChars);
    std::copy_n(number.begin(), count, s.address.address);
    s.delayTime = reason == ce::RIL_FWDREASON_NOREPLY ? (noReplyIndex + 1u) * 5u : 0u;
}

}  // namespace

std::u16string cleanNumber(std::u16string_view text) {
    if (const auto open = text.find(u'<'); open != std::u16string_view::npos) {
        text.remove_prefix(open + 1);
        if (const auto close = text.find(u'>'); close != std::u16string_view::npos) {
            text = text.substr(0, close);
        }
    }
    std::u16string number;
    for (const char16_t c : text) {
        if (c != u'(' && c != u')' && c != u' ') number += c;
    }
    return number;
}

int setCallForwarding(RunnerState& state, const std::u16string* number, std::uint16_t reason,
                      std::uint16_t noReplyIndex) {
    int result = kDone;
    auto session = openSession(state, result);
    if (!session) return result;
    const std::uint32_t ril = rilReason(reason);
    // Any forwarding of this reason goes first, also when a new one follows.
    std::int32_t last = session->removeCallForwarding(ril, ce::RIL_INFOCLASS_VOICE);
    if (number != nullptr) {
        fillForwardingSettings(cleanNumber(*number), ril, noReplyIndex);
        last = session->addCallForwarding(ril, g_forwardingSettings);
        pause(kForwardingPause);
    }
    return last < 0 ? kRejected : kDone;
}

int detachGprs(RunnerState& state) {
    int result = kDone;
    auto session = openSession(state, result);
    if (!session) return result;
    return session->setGprsAttached(false) < 0 ? kNoAnswer : kDone;
}

}  // namespace orlavo::runner
