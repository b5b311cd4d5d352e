/*
 * Adds `cedevice set-screen DIR WIDTH HEIGHT DPI`, which checks three numbers and writes them as
 * DWORD values under the screen key of the device registry's local-machine root. CLI11 binds them
 * as text, so an out-of-range value becomes one message naming all three rather than a parse
 * failure. The numbers are checked before the device is opened, so bad input fails without
 * touching the device root.
 */
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "device/cedevice/cedevice_commands.h"
#include "platform/device/device.h"
#include "platform/store/locale.h"

namespace orlavo::device {

namespace {
// Far beyond any phone, and small enough that the programs' pixel arithmetic stays exact.
constexpr std::uint32_t kMaxSide = 8192;
// Density bounds; width and height share the bound 1 to kMaxSide.
constexpr std::uint32_t kMinDpi = 24;
constexpr std::uint32_t kMaxDpi = 1200;

// Plain digits within [min, max]; a value out of range is bad input, refused by the command, not
// a command line that cannot be parsed.
std::optional<std::uint32_t> screenNumber(const std::string& text, std::uint32_t min,
                                          std::uint32_t max) {
    std::uint32_t value = 0;
    // For an unsigned target, from_chars takes plain digits only: no sign, space or prefix. It
    // reports result_out_of_range past the uint32 maximum.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text, an overflow or a value outside [min, max] all give nullopt. For example,
    // "240px" stops at 'p', so end falls short of the text's end; "0" fails a width's min of 1;
    // "1201" fails DPI's max of 1200.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
        value > max) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

void addSetScreenCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "set-screen",
        "Set the size and density of the device's screen, as the programs started afterwards see "
        "it (a rotation is the size with width and height swapped)");
    auto dir = std::make_shared<std::string>();
    auto widthText = std::make_shared<std::string>();
    auto heightText = std::make_shared<std::string>();
    auto dpiText = std::make_shared<std::string>();
    addDirAndArguments(*cmd, *dir,
                       {{"WIDTH", widthText.get(), "Width in pixels, e.g. 240 (1..8192)"},
                        {"HEIGHT", heightText.get(), "Height in pixels, e.g. 320 (1..8192)"},
                        {"DPI", dpiText.get(), "Pixels per inch, e.g. 96 or 192 (24..1200)"}});
    cmd->callback([dir, widthText, heightText, dpiText, &exitCode] {
        const auto width = screenNumber(*widthText, 1, kMaxSide);
        const auto height = screenNumber(*heightText, 1, kMaxSide);
        const auto dpi = screenNumber(*dpiText, kMinDpi, kMaxDpi);
        // All three are parsed before reporting, so the message shows the whole screen as typed.
        if (!width || !height || !dpi) {
            exitCode = fail("a screen is WIDTH and HEIGHT 1 to 8192 and DPI 24 to 1200, not " +
                            *widthText + " x " + *heightText + " at " + *dpiText + " dpi");
            return;
        }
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
        // The || chain stops at the first failed write, so the values after it are not written.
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
