// --at T: the local time that stands for "now" in the reading commands.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "platform/base/time.h"

namespace orlavo::cli {

struct AtOption {
    std::string text;
    CLI::Option* option = nullptr;
};

void addAtOption(CLI::App& cmd, AtOption& at);

// Whether --at, when given, is a well-formed time; checked before any store is opened.
[[nodiscard]] bool checkAtOption(const AtOption& at, std::string& error);

// The time given with --at (checked before), or `now` when none was given.
ce::FileTime atOrNow(const AtOption& at, ce::FileTime now);

}  // namespace orlavo::cli
