/*
 * Serves a telephony session over a fixed list of line devices built at initializeEx, which also
 * reads the phone and counts the session. After that, LineApp answers version, capability and open
 * calls from the list alone. Only Line calls touch the phone state again, and only on the cellular
 * line. A Line acts only while its open_ flag holds, which a move clears in the source.
 */
#include "platform/phone/telephony.h"

#include "platform/phone/phone_state.h"
#include "platform/phone/sim.h"

namespace ce {

namespace {

constexpr std::u16string_view kSerialLine = u"Serial Cable on COM1";
constexpr std::u16string_view kInfraredLine = u"Infrared Port";

// Matched by name rather than index, because the cellular line's absence moves the infrared port
// from index 2 to 1.
bool isCellular(const std::vector<std::u16string>& lines, std::uint32_t device) {
    return device < lines.size() && lines[device] == kCellularLineName;
}

}  // namespace

std::optional<LineApp> LineApp::initializeEx(const DeviceRoot& root, std::u16string_view appName,
                                             std::uint32_t options, std::uint32_t apiVersion) {
    (void)appName;
    (void)options;
    auto phone = PhoneState::open(root);
    // Any apiVersion of 0x20000 or above is accepted; appName and options are not used.
    if (!phone || apiVersion < kTelephonyApiVersion) return std::nullopt;
    std::vector<std::u16string> lines{std::u16string(kSerialLine)};
    if (phone->hasPhone() && phone->knob(kTelephonyKnobs, u"No Cellular Line") == 0) {
        lines.emplace_back(kCellularLineName);
    }
    lines.emplace_back(kInfraredLine);
    // Counted so that a reader can tell whether a program used the telephony API at all.
    if (!phone->setValue(kTelephonySessions, phone->value(kTelephonySessions) + 1)) {
        return std::nullopt;
    }
    return LineApp(root, std::move(lines));
}

std::int32_t LineApp::negotiateApiVersion(std::uint32_t device, std::uint32_t low,
                                          std::uint32_t high, std::uint32_t& version) const {
    if (device >= lines_.size()) return LINEERR_BADDEVICEID;
    // The caller's range must contain 0x20000, e.g. low 0x10000 and high 0x30000 yields 0x20000.
    if (low > kTelephonyApiVersion || high < kTelephonyApiVersion) {
        return LINEERR_INCOMPATIBLEAPIVERSION;
    }
    version = kTelephonyApiVersion;
    return 0;
}

std::int32_t LineApp::negotiateExtVersion(std::uint32_t device, std::uint32_t apiVersion,
                                          std::uint32_t low, std::uint32_t high,
                                          std::uint32_t& extVersion) const {
    if (device >= lines_.size()) return LINEERR_BADDEVICEID;
    if (apiVersion != kTelephonyApiVersion) return LINEERR_INCOMPATIBLEAPIVERSION;
    if (!isCellular(lines_, device)) return LINEERR_OPERATIONUNAVAIL;  // no extensions
    if (low > kCellularExtVersion || high < kCellularExtVersion) {
        return LINEERR_INCOMPATIBLEAPIVERSION;
    }
    extVersion = kCellularExtVersion;
    return 0;
}

std::int32_t LineApp::getDevCaps(std::uint32_t device, std::uint32_t apiVersion,
                                 std::uint32_t extVersion, LineDevCaps& caps) const {
    (void)extVersion;
    if (device >= lines_.size()) return LINEERR_BADDEVICEID;
    if (apiVersion != kTelephonyApiVersion) return LINEERR_INCOMPATIBLEAPIVERSION;
    // Even the fixed part must fit; a smaller structure gets no sizes back.
    if (caps.totalSize < kLineDevCapsFixedSize) return LINEERR_STRUCTURETOOSMALL;
    const auto& name = lines_[device];
    // The name is counted as UTF-16 with its terminator: "Cellular Line" needs 292 + 2 × 14 = 320
    // bytes.
    caps.neededSize = kLineDevCapsFixedSize + static_cast<std::uint32_t>(2 * (name.size() + 1));
    if (caps.totalSize >= caps.neededSize) {
        caps.usedSize = caps.neededSize;
        caps.lineName = name;
    } else {
        // When the structure is too small for the name, the call still succeeds and reports
        // neededSize so the caller can retry with a larger structure.
        caps.usedSize = kLineDevCapsFixedSize;
        caps.lineName.clear();
    }
    return 0;
}

std::optional<Line> LineApp::open(std::uint32_t device, std::uint32_t apiVersion,
                                  std::uint32_t extVersion, std::uint32_t privileges,
                                  std::uint32_t mediaModes, std::int32_t& error) const {
    (void)mediaModes;
    if (device >= lines_.size()) {
        error = LINEERR_BADDEVICEID;
        return std::nullopt;
    }
    // Extension version 0 or 0x10000 is accepted on any device, not only the cellular one.
    if (apiVersion != kTelephonyApiVersion ||
        (extVersion != 0 && extVersion != kCellularExtVersion)) {
        error = LINEERR_INCOMPATIBLEAPIVERSION;
        return std::nullopt;
    }
    // Any non-zero privilege mask is enough; mediaModes is not checked.
    if (privileges == 0) {
        error = LINEERR_INVALPARAM;
        return std::nullopt;
    }
    error = 0;
    // Other lines get 0xFFFFFFFF, which makes their radio calls return LINEERR_OPERATIONUNAVAIL.
    return Line(root_, isCellular(lines_, device) ? device : 0xFFFFFFFF);
}

Line::Line(Line&& other) noexcept : root_(other.root_), device_(other.device_), open_(other.open_) {
    // The source is marked closed, so its calls return LINEERR_OPERATIONUNAVAIL instead of acting
    // on the same line.
    other.open_ = false;
}

Line& Line::operator=(Line&& other) noexcept {
    if (this != &other) {
        root_ = other.root_;
        device_ = other.device_;
        open_ = other.open_;
        other.open_ = false;
    }
    return *this;
}

Line::~Line() = default;

std::int32_t Line::setEquipmentState(std::uint32_t state) {
    // Only the cellular line (device_ set at open) carries the radio.
    if (!open_ || device_ == 0xFFFFFFFF) return LINEERR_OPERATIONUNAVAIL;
    if (state != LINEEQUIPSTATE_MINIMUM && state != LINEEQUIPSTATE_FULL) {
        return LINEERR_INVALPARAM;
    }
    auto phone = PhoneState::open(root_);
    // The "Refuse Equipment State" knob makes every power change fail before the radio is touched.
    if (!phone || phone->knob(kTelephonyKnobs, u"Refuse Equipment State") != 0) {
        return LINEERR_OPERATIONFAILED;
    }
    return phone->setRadioPower(state == LINEEQUIPSTATE_FULL, {{"via", "telephony"}})
               ? 0
               : LINEERR_OPERATIONFAILED;
}

std::int32_t Line::registerLine(std::uint32_t mode, const std::u16string* oper) {
    if (!open_ || device_ == 0xFFFFFFFF) return LINEERR_OPERATIONUNAVAIL;
    // Only automatic registration without an operator is accepted.
    if (mode != LINEREGMODE_AUTOMATIC || oper != nullptr) return LINEERR_INVALPARAM;
    auto phone = PhoneState::open(root_);
    if (!phone) return LINEERR_OPERATIONFAILED;
    // The request is accepted either way; the network only takes a phone whose radio is on and
    // whose SIM is unlocked.
    const bool registered = phone->radioOn() && simLockedState(*phone) == SIM_LOCKEDSTATE_READY;
    // Stored as 0 or 1. A request with the radio off or the SIM locked records 0 and still returns
    // success.
    if (!phone->setValue(kRadioRegistered, registered ? 1 : 0)) return LINEERR_OPERATIONFAILED;
    (void)phone->log("radio",
                     {{"via", "telephony"}, {"register", "automatic"}, {"registered", registered}});
    return 0;
}

}  // namespace ce
