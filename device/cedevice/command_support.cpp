/*
 * Support shared by the cedevice subcommands: error printing that yields exit code 1, the DIR
 * positional with its CE_DEVICE fallback, and opening the device. DIR is resolved in CLI11's
 * parse-complete callback, which runs before the subcommand's own callback. Each command therefore
 * sees a filled DIR, or CLI11 reports a missing required argument.
 */
#include <cstdio>
#include <cstdlib>

#include "device/cedevice/cedevice_commands.h"

namespace orlavo::device {

int fail(std::string_view message) {
    std::fprintf(stderr, "cedevice: %.*s\n", static_cast<int>(message.size()), message.data());
    // Returns 1 so that callers can write exitCode = fail(...).
    return 1;
}

namespace {

void resolveDir(std::string& dir) {
    if (!dir.empty()) return;
    const char* named = std::getenv("CE_DEVICE");
    // No DIR together with an unset or empty CE_DEVICE is reported as a missing required argument.
    if (named == nullptr || *named == 0) throw CLI::RequiredError("DIR (or CE_DEVICE)");
    dir = named;
}

}  // namespace

void addDirArgument(CLI::App& cmd, std::string& dir, const std::string& help) {
    cmd.add_option("DIR", dir, help + " (default: the folder CE_DEVICE names)");
    cmd.parse_complete_callback([&dir] { resolveDir(dir); });
}

void addDirAndArguments(CLI::App& cmd, std::string& dir, std::vector<Positional> after,
                        std::function<void()> before) {
    cmd.add_option("DIR", dir, "The device root (default: the folder CE_DEVICE names)");
    for (const Positional& positional : after) {
        cmd.add_option(positional.name, *positional.value, positional.help);
    }
    cmd.parse_complete_callback([&dir, after = std::move(after), before = std::move(before)] {
        if (before) before();
        // "set-clock T" with CE_DEVICE: CLI11 filled DIR with T.
        if (!after.empty() && after.back().value->empty() && !dir.empty() &&
            (after.size() < 2 || !after[after.size() - 2].value->empty())) {
            for (std::size_t i = after.size() - 1; i > 0; --i)
                *after[i].value = *after[i - 1].value;
            *after.front().value = dir;
            dir.clear();
        }
        // Checked here rather than by CLI11, so that a shifted value counts as given.
        for (const Positional& positional : after) {
            if (positional.value->empty()) throw CLI::RequiredError(positional.name);
        }
        resolveDir(dir);
    });
}

std::optional<ce::Device> deviceArgument(const std::string& dir) {
    auto device = ce::Device::open(dir);
    if (!device) {
        fail(device.error().message());
        return std::nullopt;
    }
    // Any failure has already been printed, so callers only set the exit code.
    return std::move(*device);
}

}  // namespace orlavo::device
