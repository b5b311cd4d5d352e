// Flight mode through the telephony API and its cellular extensions: the radio to minimum (on) or
// to full power (off), then, when "SIM Unlock" is set, the SIM's PIN, then network registration.
#include <chrono>

#include "core/registry_access.h"
#include "platform/store/registry.h"
#include "platform/phone/sim.h"
#include "platform/phone/telephony.h"
#include "runner/action_pause.h"
#include "runner/actions.h"

namespace orlavo::runner {

namespace {

using std::chrono::milliseconds;

constexpr std::u16string_view kPhoneStatus = u"HKEY_LOCAL_MACHINE\\System\\State\\Phone\\Status";
constexpr std::uint32_t kRadioOffBit = 0x10;
constexpr std::u16string_view kAppName = u"ORVUtil";
constexpr std::uint32_t kMediaModes = 0x14;  // interactive voice and data modem

bool radioIsOn(const RunnerState& state) {
    auto registry = state.device->registry();
    const std::uint32_t status =
        registry ? getRegistryDword(**registry, kPhoneStatus).value_or(0) : 0;
    return (status & kRadioOffBit) == 0;
}

// The index of the line named "Cellular Line"; the last one wins.
std::optional<std::uint32_t> findCellularLine(const ce::LineApp& app) {
    std::optional<std::uint32_t> found;
    for (std::uint32_t device = 0; device < app.numDevices(); ++device) {
        std::uint32_t version = 0;
        if (app.negotiateApiVersion(device, ce::kTelephonyApiVersion, ce::kTelephonyApiVersion,
                                    version) != 0) {
            continue;
        }
        ce::LineDevCaps probe;  // the fixed part only, to learn the size needed
        if (app.getDevCaps(device, version, 0, probe) != 0) continue;
        ce::LineDevCaps caps;
        caps.totalSize = probe.neededSize;
        if (app.getDevCaps(device, version, 0, caps) != 0) continue;
        if (caps.lineName == ce::kCellularLineName) found = device;
    }
    return found;
}

// Enters the stored PIN when the SIM asks for it. False abandons the unlock and the registration.
bool unlockSim(const RunnerState& state) {
    auto sim = ce::SimSession::initialize(state.root(), 0);
    pause(milliseconds(100));
    if (!sim) return false;
    const auto locked = sim->getPhoneLockedState();
    if (!locked) return false;
    pause(milliseconds(100));
    if (*locked == ce::SIM_LOCKEDSTATE_SIM_PIN && !sim->unlockPhone(state.sim.pin, nullptr)) {
        return false;
    }
    pause(milliseconds(1000));
    return true;  // the SIM session closes here
}

}  // namespace

bool switchFlightMode(RunnerState& state, bool on) {
    // Flight mode on means the radio off: nothing to do when it already is as asked.
    if (on != radioIsOn(state)) return true;

    auto app = ce::LineApp::initializeEx(
        state.root(), kAppName, ce::LINEINITIALIZEEXOPTION_USEEVENT, ce::kTelephonyApiVersion);
    if (!app) return false;
    const auto device = findCellularLine(*app);
    if (!device) return false;
    std::int32_t error = 0;
    auto line = app->open(*device, ce::kTelephonyApiVersion, 0, ce::LINECALLPRIVILEGE_OWNER,
                          kMediaModes, error);
    if (!line) return false;
    std::uint32_t extVersion = 0;
    if (app->negotiateExtVersion(*device, ce::kTelephonyApiVersion, ce::kCellularExtVersion,
                                 ce::kCellularExtVersion, extVersion) != 0) {
        return false;
    }

    if (on) return line->setEquipmentState(ce::LINEEQUIPSTATE_MINIMUM) >= 0;

    std::int32_t last = line->setEquipmentState(ce::LINEEQUIPSTATE_FULL);
    if (last < 0) return false;
    // The SIM's own results do not decide the switch, but a SIM that does not take its PIN
    // leaves the phone off the network.
    if (state.sim.unlock != 0 && !unlockSim(state)) return true;
    last = line->registerLine(ce::LINEREGMODE_AUTOMATIC, nullptr);
    return last >= 0;
}

}  // namespace orlavo::runner
