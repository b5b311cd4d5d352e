// Bluetooth and Wi-Fi, and the phone radio's state, through the wireless-device functions of the
// OS services library (bound at run time by ordinal); Bluetooth first through its utility call.
#include <chrono>
#include <memory>

#include "platform/phone/bluetooth.h"
#include "platform/phone/os_services.h"
#include "runner/action_pause.h"
#include "runner/actions.h"

namespace orlavo::runner {

namespace {

using std::chrono::milliseconds;

constexpr std::u16string_view kOsServices = u"ossvcs.dll";
// A device that never accepts a state must not hold the runner for ever: ten attempts, one
// second apart, then the next record.
constexpr int kChangeAttempts = 10;
constexpr int kStatePolls = 11;
constexpr milliseconds kAttemptPause{1000};
constexpr milliseconds kSettlePause{200};
constexpr milliseconds kPollPause{500};

struct WirelessApi {
    ce::SystemLibrary library;
    ce::GetWirelessDevicesFn* getDevices;
    ce::ChangeRadioStateFn* changeState;
    ce::FreeDeviceListFn* freeList;
};

// nullopt unless the library and all three functions are there.
std::optional<WirelessApi> bindWirelessApi(const RunnerState& state) {
    auto library = ce::SystemLibrary::load(state.root(), kOsServices);
    if (!library) return std::nullopt;
    auto* get = library->function<ce::GetWirelessDevicesFn>(ce::kOrdinalGetWirelessDevices);
    auto* change = library->function<ce::ChangeRadioStateFn>(ce::kOrdinalChangeRadioState);
    auto* free = library->function<ce::FreeDeviceListFn>(ce::kOrdinalFreeDeviceList);
    if (get == nullptr || change == nullptr || free == nullptr) return std::nullopt;
    return WirelessApi{std::move(*library), get, change, free};
}

// The list as the library hands it out, freed by the library.
class DeviceList {
  public:
    explicit DeviceList(const WirelessApi& api) : free_(api.freeList) {
        ce::RDD* list = nullptr;
        ok_ = api.getDevices(&list, 0) == 0;
        head_ = list;
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
    ~DeviceList() {
        if (head_ != nullptr) free_(head_);
    }
    bool ok() const { return ok_; }
    ce::RDD* head() const { return head_; }

  private:
    ce::FreeDeviceListFn* free_;
    ce::RDD* head_ = nullptr;
    bool ok_ = false;
};

// Stores each record's state into the output of its type (the last record of a type wins);
// outputs of types not in the list keep their value. 0, or -1 when the list cannot be read.
int readDeviceStates(const WirelessApi& api, std::uint32_t* wifi, std::uint32_t* phone,
                     std::uint32_t* bluetooth) {
    const DeviceList list(api);
    if (!list.ok()) return -1;
    for (const ce::RDD* d = list.head(); d != nullptr; d = d->pNext) {
        std::uint32_t* out = d->DeviceType == ce::kWirelessWifi        ? wifi
                             : d->DeviceType == ce::kWirelessPhone     ? phone
                             : d->DeviceType == ce::kWirelessBluetooth ? bluetooth
                                                                       : nullptr;
        if (out != nullptr) *out = d->dwState;
    }
    return 0;
}

int setDeviceState(const WirelessApi& api, std::uint32_t type, std::uint32_t newState) {
    const std::uint32_t save = type == ce::kWirelessWifi ? 1 : 0;
    {
        const DeviceList list(api);
        if (!list.ok()) return -1;
        for (ce::RDD* d = list.head(); d != nullptr; d = d->pNext) {
            if (d->DeviceType != type) continue;
            for (int attempt = 1; api.changeState(d, newState, save) != 0; ++attempt) {
                if (attempt == kChangeAttempts) break;
                pause(kAttemptPause);
            }
            pause(kSettlePause);
        }
    }
    pause(kSettlePause);
    return 0;
}

// Puts the devices of a type into a state and waits until the list reports it, or gives up.
void setModeAlt(const RunnerState& state, std::uint32_t type, std::uint32_t mode) {
    const auto api = bindWirelessApi(state);
    if (!api) return;
    const auto read = [&]() {
        // A state no record has: an unreadable list never matches the mode.
        std::uint32_t value = 0xFFFFFFFF;
        (void)readDeviceStates(*api, type == ce::kWirelessWifi ? &value : nullptr,
                               type == ce::kWirelessPhone ? &value : nullptr,
                               type == ce::kWirelessBluetooth ? &value : nullptr);
        return value;
    };
    if (read() == mode) return;
    (void)setDeviceState(*api, type, mode);
    for (int poll = 0; poll < kStatePolls; ++poll) {
        if (poll > 0) pause(kPollPause);
        if (read() == mode) return;
    }
}

void BthSetModeAlt(const RunnerState& state, std::uint32_t mode) {
    setModeAlt(state, ce::kWirelessBluetooth, mode);
}

void WLANSetModeAlt(const RunnerState& state, bool on) {
    setModeAlt(state, ce::kWirelessWifi, on ? 1 : 0);
}

}  // namespace

int switchBluetooth(RunnerState& state, std::uint16_t mode) {
    const std::int32_t result = ce::bthSetMode(state.root(), mode);
    if (result != 0) BthSetModeAlt(state, mode);
    return result;
}

void switchWifi(RunnerState& state, bool on) {
    WLANSetModeAlt(state, on);
}

int phoneRadioState(RunnerState& state) {
    const auto api = bindWirelessApi(state);
    if (!api) return 0;
    std::uint32_t phone = 0;
    (void)readDeviceStates(*api, nullptr, &phone, nullptr);
    return phone == 1 ? 1 : 0;
}

}  // namespace orlavo::runner
