// `cedevice phone`: changes of the phone's state that are not registry knobs.
//   cedevice phone radio DIR (on|off)   powers the radio as the telephony line would
//   cedevice phone files DIR            copies the platform's phone files from the build again
// The knobs of the phone's services are registry values (`cedevice reg`, see
// platform/phone_state.h).
#include "device/cedevice/cedevice_commands.h"
#include "device/phone/phone_commands.h"
#include "device/phone/phone_device.h"
#include "platform/phone/phone_state.h"

namespace orlavo::device {

void addPhoneCommand(CLI::App& app, int& exitCode) {
    auto* phone = app.add_subcommand("phone", "Change the phone's state");
    phone->require_subcommand(1);
    auto dir = std::make_shared<std::string>();
    auto power = std::make_shared<std::string>();

    auto* radio = phone->add_subcommand("radio", "Power the radio on or off");
    addDirAndArguments(*radio, *dir, {{"STATE", power.get(), "on or off"}});
    radio->callback([dir, power, &exitCode] {
        if (*power != "on" && *power != "off") {
            exitCode = fail("the radio's state is on or off, not \"" + *power + "\"");
            return;
        }
        auto device = deviceArgument(*dir);
        auto state = device ? ce::PhoneState::open(device->root()) : std::nullopt;
        if (!state) {
            exitCode =
                device ? fail("cannot open the phone of " + device->root().dbPath().string()) : 1;
            return;
        }
        const bool on = *power == "on";
        if (!state->setRadioPower(on, {{"via", "cedevice"}})) {
            exitCode = fail("cannot change the radio");
            return;
        }
        exitCode = 0;
    });

    auto* files = phone->add_subcommand("files", "Copy OSSVCS.DLL and tmail.exe from the build");
    addDirArgument(*files, *dir);
    files->callback([dir, &exitCode] {
        auto device = deviceArgument(*dir);
        if (!device) {
            exitCode = 1;
            return;
        }
        exitCode = installPhoneFiles(device->root()) ? 0 : fail("cannot copy the phone's files");
    });
}

}  // namespace orlavo::device
