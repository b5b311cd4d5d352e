// The SMS API: open the text-message protocol for sending, send one message to one address,
// close. Each message sent is logged as kind "sms" with "via" "sms-api", the destination, the text
// and every option the sender gave.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/files/device_root.h"

namespace ce {

inline constexpr std::u16string_view kTextSmsProtocol = u"Microsoft Text SMS Protocol";
inline constexpr std::uint32_t SMS_MODE_RECEIVE = 1;
inline constexpr std::uint32_t SMS_MODE_SEND = 2;

inline constexpr std::uint32_t SMSAT_INTERNATIONAL = 1;
inline constexpr std::uint32_t SMSDE_OPTIMAL = 0;
inline constexpr std::uint32_t PS_MESSAGE_OPTION_STATUSREPORT = 2;
inline constexpr std::uint32_t PS_MESSAGE_CLASS1 = 1;

inline constexpr std::int32_t SMS_E_FAIL = static_cast<std::int32_t>(0x80004005);
inline constexpr std::int32_t SMS_E_INVALIDARG = static_cast<std::int32_t>(0x80070057);

struct SMS_ADDRESS {
    std::uint32_t addressType;
    char16_t address[256];
};

// The provider data of the text protocol: three options, the rest reserved (zero).
struct TEXT_PROVIDER_SPECIFIC_DATA {
    std::uint32_t messageOptions;
    std::uint32_t messageClass;
    std::uint32_t replaceOption;
    std::uint8_t reserved[676];
};
static_assert(sizeof(TEXT_PROVIDER_SPECIFIC_DATA) == 688);

class SmsHandle {
  public:
    // nullopt for another protocol or mode than sending text, on a device without phone, or with
    // the "Open Fails" knob.
    static std::optional<SmsHandle> open(const DeviceRoot& root, std::u16string_view protocol,
                                         std::uint32_t mode);

    SmsHandle(SmsHandle&&) noexcept = default;
    SmsHandle& operator=(SmsHandle&&) noexcept = default;
    SmsHandle(const SmsHandle&) = delete;
    SmsHandle& operator=(const SmsHandle&) = delete;
    ~SmsHandle() = default;

    // Sends `data` (the text as UTF-16LE bytes, no terminator) to `destination`. The provider
    // data must be a TEXT_PROVIDER_SPECIFIC_DATA (688 bytes). A service centre and a validity
    // period are not supported (null). 0 and the message id on success; a negative error for an
    // empty or malformed address, odd text bytes or wrong provider data.
    std::int32_t sendMessage(const SMS_ADDRESS* serviceCentre, const SMS_ADDRESS& destination,
                             const void* validityPeriod, std::span<const std::uint8_t> data,
                             std::span<const std::uint8_t> providerData, std::uint32_t encoding,
                             std::uint32_t options, std::uint32_t& messageId);

  private:
    explicit SmsHandle(DeviceRoot root) : root_(std::move(root)) {}

    DeviceRoot root_;
};

}  // namespace ce
