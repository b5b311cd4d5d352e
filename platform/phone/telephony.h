// The telephony API with its cellular extensions: a program initialises a telephony session, finds
// the line device named "Cellular Line" among the line devices, opens it and sets the radio's
// equipment state (minimum or full) and the network registration.
//
// Line devices of the phone, by index: "Serial Cable on COM1", "Cellular Line", "Infrared Port"
// (the cellular line is left out on a device without phone or with the "No Cellular Line" knob).
// Every line speaks API version 0x20000; the cellular line's extension version is 0x10000.
//
// Results are 0 for success or a negative error, as the platform's are. Lifetime: a Line must not
// outlive the LineApp that opened it; destroying them closes the line and shuts the session down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/device_root.h"

namespace ce {

inline constexpr std::int32_t LINEERR_BADDEVICEID = static_cast<std::int32_t>(0x80000002);
inline constexpr std::int32_t LINEERR_INCOMPATIBLEAPIVERSION =
    static_cast<std::int32_t>(0x8000000C);
inline constexpr std::int32_t LINEERR_INVALPARAM = static_cast<std::int32_t>(0x80000032);
inline constexpr std::int32_t LINEERR_OPERATIONFAILED = static_cast<std::int32_t>(0x80000048);
inline constexpr std::int32_t LINEERR_OPERATIONUNAVAIL = static_cast<std::int32_t>(0x80000049);
inline constexpr std::int32_t LINEERR_STRUCTURETOOSMALL = static_cast<std::int32_t>(0x8000004D);

inline constexpr std::uint32_t kTelephonyApiVersion = 0x20000;
inline constexpr std::uint32_t kCellularExtVersion = 0x10000;
inline constexpr std::u16string_view kCellularLineName = u"Cellular Line";

inline constexpr std::uint32_t LINEEQUIPSTATE_MINIMUM = 1;
inline constexpr std::uint32_t LINEEQUIPSTATE_FULL = 5;
inline constexpr std::uint32_t LINEREGMODE_AUTOMATIC = 1;
inline constexpr std::uint32_t LINECALLPRIVILEGE_OWNER = 4;
inline constexpr std::uint32_t LINEINITIALIZEEXOPTION_USEEVENT = 2;

// The fixed part of a line's capabilities, as the platform's structure has it.
inline constexpr std::uint32_t kLineDevCapsFixedSize = 292;

// A line's capabilities. The caller says how large its structure is (totalSize); the platform
// sets neededSize, and fills the variable part (the line name) only when totalSize reaches it.
struct LineDevCaps {
    std::uint32_t totalSize = kLineDevCapsFixedSize;
    std::uint32_t neededSize = 0;
    std::uint32_t usedSize = 0;
    std::u16string lineName;
};

class LineApp;

// An open line device.
class Line {
  public:
    Line(Line&&) noexcept;
    Line& operator=(Line&&) noexcept;
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    ~Line();

    // LINEEQUIPSTATE_MINIMUM or LINEEQUIPSTATE_FULL: powers the radio down or up.
    std::int32_t setEquipmentState(std::uint32_t state);
    // Registers on the network (LINEREGMODE_AUTOMATIC; an operator is not supported). Succeeds
    // when the request is accepted; the phone is registered only with the radio on and the SIM
    // ready.
    std::int32_t registerLine(std::uint32_t mode, const std::u16string* oper);

  private:
    friend class LineApp;
    Line(DeviceRoot root, std::uint32_t device) : root_(std::move(root)), device_(device) {}

    DeviceRoot root_;
    std::uint32_t device_;
    bool open_ = true;
};

class LineApp {
  public:
    // Starts a telephony session for an application; nullopt when the phone state cannot be read.
    // apiVersion is the highest version the application speaks (at least 0x20000).
    static std::optional<LineApp> initializeEx(const DeviceRoot& root, std::u16string_view appName,
                                               std::uint32_t options, std::uint32_t apiVersion);

    LineApp(LineApp&&) noexcept = default;
    LineApp& operator=(LineApp&&) noexcept = default;
    LineApp(const LineApp&) = delete;
    LineApp& operator=(const LineApp&) = delete;
    ~LineApp() = default;

    std::uint32_t numDevices() const { return static_cast<std::uint32_t>(lines_.size()); }

    std::int32_t negotiateApiVersion(std::uint32_t device, std::uint32_t low, std::uint32_t high,
                                     std::uint32_t& version) const;
    std::int32_t negotiateExtVersion(std::uint32_t device, std::uint32_t apiVersion,
                                     std::uint32_t low, std::uint32_t high,
                                     std::uint32_t& extVersion) const;
    std::int32_t getDevCaps(std::uint32_t device, std::uint32_t apiVersion,
                            std::uint32_t extVersion, LineDevCaps& caps) const;
    // nullopt (and the error in `error`) for an unknown device, a wrong version or no privilege.
    std::optional<Line> open(std::uint32_t device, std::uint32_t apiVersion,
                             std::uint32_t extVersion, std::uint32_t privileges,
                             std::uint32_t mediaModes, std::int32_t& error) const;

  private:
    LineApp(DeviceRoot root, std::vector<std::u16string> lines)
        : root_(std::move(root)), lines_(std::move(lines)) {}

    DeviceRoot root_;
    std::vector<std::u16string> lines_;
};

}  // namespace ce
