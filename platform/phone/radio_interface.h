// The radio interface layer: a program opens a session with a result callback and a notification
// callback, sends commands that return at once with a command identifier (or a negative error),
// and learns their outcome through the result callback, which the radio layer calls on a thread of
// its own. The commands take effect on the phone when they are sent; only their answers travel
// later, after the "Answer Delay" knob (phone_state.h).
//
// Lifetime: a RilSession owns the radio layer's thread; destroying it (the platform's
// deinitialize) drops answers not yet delivered and returns once no callback runs any more.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/device_root.h"

namespace ce {

// Result codes handed to the result callback.
inline constexpr std::uint32_t RIL_RESULT_OK = 1;
inline constexpr std::uint32_t RIL_RESULT_ERROR = 2;
// Notification codes handed to the notification callback: a command changed the phone's state.
inline constexpr std::uint32_t RIL_NOTIFY_CALLFORWARDING = 0x00010001;
inline constexpr std::uint32_t RIL_NOTIFY_GPRS = 0x00020001;
inline constexpr std::uint32_t RIL_NCLASS_ALL = 0x00FF0000;

// Immediate failures of a command (negative, as the platform's error results are).
inline constexpr std::int32_t RIL_E_FAIL = static_cast<std::int32_t>(0x80004005);
inline constexpr std::int32_t RIL_E_INVALIDARG = static_cast<std::int32_t>(0x80070057);

inline constexpr std::uint32_t RIL_FWDREASON_UNCONDITIONAL = 1;
inline constexpr std::uint32_t RIL_FWDREASON_MOBILEBUSY = 2;
inline constexpr std::uint32_t RIL_FWDREASON_NOREPLY = 3;
inline constexpr std::uint32_t RIL_FWDREASON_NOTREACHABLE = 4;
inline constexpr std::uint32_t RIL_INFOCLASS_VOICE = 1;
inline constexpr std::uint32_t RIL_ADDRTYPE_INTERNATIONAL = 1;

inline constexpr std::uint32_t RIL_PARAM_CFS_STATUS = 0x01;
inline constexpr std::uint32_t RIL_PARAM_CFS_INFOCLASSES = 0x02;
inline constexpr std::uint32_t RIL_PARAM_CFS_ADDRESS = 0x04;
inline constexpr std::uint32_t RIL_PARAM_CFS_SUBADDRESS = 0x08;
inline constexpr std::uint32_t RIL_PARAM_CFS_DELAYTIME = 0x10;
inline constexpr std::uint32_t RIL_PARAM_A_TYPE = 0x01;
inline constexpr std::uint32_t RIL_PARAM_A_NUMPLAN = 0x02;
inline constexpr std::uint32_t RIL_PARAM_A_ADDRESS = 0x04;

inline constexpr std::uint32_t RIL_EQSTATE_MINIMUM = 1;
inline constexpr std::uint32_t RIL_EQSTATE_FULL = 5;

struct RILEQUIPMENTSTATE {
    std::uint32_t size;
    std::uint32_t paramMask;
    std::uint32_t equipmentState;
    std::uint32_t radioSupport;  // 1 when the radio is powered
    std::uint32_t readyState;    // 1 when the radio is ready for commands
};
static_assert(sizeof(RILEQUIPMENTSTATE) == 20);

struct RILADDRESS {
    std::uint32_t size;
    std::uint32_t paramMask;
    std::uint32_t type;
    std::uint32_t numPlan;
    char16_t address[256];
};
static_assert(sizeof(RILADDRESS) == 528);

struct RILSUBADDRESS {
    std::uint32_t size;
    std::uint32_t paramMask;
    std::uint32_t type;
    char16_t subAddress[256];
};

struct RILCALLFORWARDINGSETTINGS {
    std::uint32_t size;
    std::uint32_t paramMask;
    std::uint32_t status;
    std::uint32_t infoClasses;
    RILADDRESS address;
    RILSUBADDRESS subAddress;
    std::uint32_t delayTime;
};
static_assert(sizeof(RILCALLFORWARDINGSETTINGS) == 1072);

// (code, command identifier, data, data size, the session's callback parameter)
using RilResultCallback = void (*)(std::uint32_t code, std::int32_t commandId, const void* data,
                                   std::uint32_t size, std::uint32_t param);
// (code, data, data size, the session's callback parameter)
using RilNotifyCallback = void (*)(std::uint32_t code, const void* data, std::uint32_t size,
                                   std::uint32_t param);

class RilSession {
  public:
    // Opens a session on the radio of port 1 (the only one). nullopt when the device has no
    // phone, another port is asked for, or the "Refuse Session" knob is set. Either callback may
    // be null.
    static std::optional<RilSession> initialize(const DeviceRoot& root, std::uint32_t port,
                                                RilResultCallback result, RilNotifyCallback notify,
                                                std::uint32_t notificationClasses,
                                                std::uint32_t param);

    RilSession(RilSession&&) noexcept;
    RilSession& operator=(RilSession&&) noexcept;
    RilSession(const RilSession&) = delete;
    RilSession& operator=(const RilSession&) = delete;
    ~RilSession();

    // Each returns a positive command identifier, or a negative error when the command is refused
    // at once (bad arguments, the phone's state unreadable, or the "Reject Commands" knob, which
    // spares only the equipment-state query).
    // Answers the equipment state (RILEQUIPMENTSTATE) through the result callback.
    std::int32_t getEquipmentState();
    // Clears the forwarding of one reason (its row stays absent afterwards).
    std::int32_t removeCallForwarding(std::uint32_t reason, std::uint32_t infoClasses);
    // Records the forwarding of one reason with every field the caller filled.
    std::int32_t addCallForwarding(std::uint32_t reason, const RILCALLFORWARDINGSETTINGS& settings);
    std::int32_t setGprsAttached(bool attached);

  private:
    struct Impl;
    explicit RilSession(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
};

// The device's side: the forwarding in effect per reason, as the last add recorded it.
struct CallForwarding {
    std::uint32_t reason = 0;
    std::uint32_t size = 0;
    std::uint32_t paramMask = 0;
    std::uint32_t status = 0;
    std::uint32_t infoClasses = 0;
    std::uint32_t addressSize = 0;
    std::uint32_t addressParamMask = 0;
    std::uint32_t addressType = 0;
    std::uint32_t numPlan = 0;
    std::u16string number;
    std::uint32_t delay = 0;
};
std::optional<std::vector<CallForwarding>> readCallForwarding(const DeviceRoot& root);

}  // namespace ce
