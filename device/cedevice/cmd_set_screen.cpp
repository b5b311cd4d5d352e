#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "device/cedevice/cedevice_commands.h"
#include "platform/device/device.h"
#include "platform/store/locale.h"

namespace orlavo::device {

namespace {
// Far beyond any phone, and small enough that the programs' pixel arithmetic stays exact.
constexpr std::uint32_t kMaxSide = 8192;
constexpr std::uint32_t kMinDpi = 24;
constexpr std::uint32_t kMaxDpi = 1200;
}  // namespace

void addSetScreenCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "set-screen",
        "Set the size and density of the device's screen, as the programs started afterwards see "
        "it (a rotation is the size with width and height swapped)");
    auto dir = std::make_shared<std::string>();
    auto width = std::make_shared<std::uint32_t>();
    auto height = std::make_shared<std::uint32_t>();
    auto dpi = std::make_shared<std::uint32_t>();
    cmd->add_option("DIR", *dir, "The device root")->required();
    cmd->add_option("WIDTH", *width, "Width in pixels, e.g. 240")
        ->required()
        ->check(CLI::Range(1u, kMaxSide));
    cmd->add_option("HEIGHT", *height, "Height in pixels, e.g. 320")
        ->required()
        ->check(CLI::Range(1u, kMaxSide));
    cmd->add_option("DPI", *dpi, "Pixels per inch, e.g. 96 or 192")
        ->required()
        ->check(CLI::Range(kMinDpi, kMaxDpi));
    cmd->callback([dir, width, height, dpi, &exitCode] {
        auto device = deviceArgument(*dir);
        if (!device) {
            exitCode = 1;
            return;
        }
        auto registry = device->registry();
        if (!registry) {
            exitCode = fail(registry.error().message());
            return;
        }
        using ce::RegRoot;
        ce::Registry& reg = **registry;
        if (!reg.setDword(RegRoot::LocalMachine, ce::kScreenKey, ce::kScreenWidthValue, *width) ||
            !reg.setDword(RegRoot::LocalMachine, ce::kScreenKey, ce::kScreenHeightValue, *height) ||
            !reg.setDword(RegRoot::LocalMachine, ce::kScreenKey, ce::kScreenDpiValue, *dpi)) {
            exitCode = fail("cannot store the screen in " + device->root().dbPath().string());
            return;
        }
        std::printf("screen of %s: %u x %u at %u dpi\n", dir->c_str(), *width, *height, *dpi);
        exitCode = 0;
    });
}

}  // namespace orlavo::device
