/*
 * Builds a new device's phone. createPhone adds the phone schema, wireless devices, contacts and
 * message stores to device.db, writes the radio, SIM and sound state through PhoneState, and then
 * copies the platform files listed in kPhoneFiles. installPhoneFiles repeats only the copy, with
 * every file required. A build file is looked up first beside the running program (found from
 * /proc/self/exe), then in ORLAVO_PHONE_FILES_DIR.
 */
#include "device/phone/phone_device.h"

#include <system_error>

#include "platform/phone/contacts.h"
#include "platform/files/device_path.h"
#include "platform/phone/message_store.h"
#include "platform/phone/phone_state.h"
#include "platform/phone/wireless_devices.h"

namespace orlavo::device {

namespace fs = std::filesystem;

namespace {

// Level 3 of the five volume steps of 0x33333333 each, that is 0x99999999, which phoneStatus shows
// as "3/5".
constexpr std::uint32_t kLevel3 = 3 * 0x33333333u;

std::vector<fs::path> sourceFolders() {
    std::vector<fs::path> folders;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, only the build directory is searched.
    if (!ec) folders.push_back(self.parent_path());
    folders.emplace_back(ORLAVO_PHONE_FILES_DIR);
    return folders;
}

std::optional<fs::path> findBuildFile(const char* name) {
    for (const auto& folder : sourceFolders()) {
        std::error_code ec;
        if (fs::is_regular_file(folder / name, ec)) return folder / name;
    }
    return std::nullopt;
}

bool copyInto(const ce::DeviceRoot& root, const PhoneFile& file, bool required) {
    const auto from = findBuildFile(file.buildName);
    const auto to = ce::toHostPath(root, file.devicePath);
    // A file that is not found, or a device path with no host path, is a failure only when
    // required; a copy error further down fails even for an optional file.
    if (!from || !to) return !required;
    std::error_code ec;
    fs::create_directories(to->parent_path(), ec);
    fs::copy_file(*from, *to, fs::copy_options::overwrite_existing, ec);
    // copy_file gives the copy the build file's mode; a device's files are private to its owner.
    if (!ec) fs::permissions(*to, fs::status(*from, ec).permissions() & fs::perms::owner_all, ec);
    return !ec;
}

bool writeState(ce::PhoneState& phone) {
    using ce::RegRoot;
    ce::Registry& reg = phone.registry();
    // The writes short-circuit: the first that fails stops the rest, and the ones before it are
    // not undone here.
    return phone.setValue(ce::kRadioEquipment, ce::kEquipmentFull) &&
           phone.setValue(ce::kRadioRegistered, 1) && phone.setValue(ce::kSimUnlocked, 0) &&
           phone.setValue(ce::kSimWrongPins, 0) && phone.setValue(ce::kGprsAttached, 1) &&
           phone.setValue(ce::kSoundProfile, 0) &&
           reg.setDword(RegRoot::LocalMachine, ce::kSimKnobs, u"PIN Lock", 0) &&
           reg.setString(RegRoot::LocalMachine, ce::kSimKnobs, u"PIN", u"1234") &&
           reg.setDword(RegRoot::CurrentUser, u"ControlPanel\\Volume", u"Volume", kLevel3) &&
           reg.setDword(RegRoot::CurrentUser, u"ControlPanel\\Volume", u"Ringer", kLevel3) &&
           reg.setDword(RegRoot::CurrentUser, u"ControlPanel\\SoundCategories\\Ring", u"InitVol",
                        3) &&
           reg.setDword(RegRoot::CurrentUser, u"ControlPanel\\SoundCategories\\System", u"InitVol",
                        4);
}

bool addDevices(ce::DeviceDb& db) {
    return ce::addWirelessDevice(db, ce::kWirelessWifi, u"WLAN1", u"Wi-Fi", 0) &&
           ce::addWirelessDevice(db, ce::kWirelessPhone, u"Phone", u"Phone", 1) &&
           ce::addWirelessDevice(db, ce::kWirelessBluetooth, u"BTHUSB1", u"Bluetooth", 0) &&
           ce::addContact(db, {u"Anna Berg", u"+49 (170) 123-4567"}) &&
           ce::addContact(db, {u"Ben Okafor", u"+44 20 7946 0958"}) &&
           ce::addContact(db, {u"Chen Li", u"+1-555-0100"}) && ce::createMessageStores(db);
}

}  // namespace

bool createPhone(const ce::DeviceRoot& root, ce::DeviceDb& db) {
    // The database rows come first, then the registry state, then the files.
    if (!ce::PhoneState::ensureSchema(db) || !addDevices(db)) return false;
    auto phone = ce::PhoneState::open(root);
    if (!phone || !writeState(*phone)) return false;
    for (const auto& file : kPhoneFiles) {
        if (!copyInto(root, file, false)) return false;
    }
    return true;
}

bool installPhoneFiles(const ce::DeviceRoot& root) {
    for (const auto& file : kPhoneFiles) {
        if (!copyInto(root, file, true)) return false;
    }
    return true;
}

}  // namespace orlavo::device
