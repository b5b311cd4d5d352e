// The one line a tool prints for a command line it cannot parse, with a hint where one helps:
// the closest command for a misspelt one, the stray argument by name, and for a time given
// without quotes the quotes it needs. Shared by orlavoctl and cedevice.
#pragma once

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace orlavo::cli {

// The number of single-character insertions, deletions, replacements and swaps of two
// neighbours from `a` to `b` (a swap is the commonest slip of typing).
inline std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] != b[j - 1] ? 1 : 0;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The command nearest to `given` within two edits, or "".
inline std::string closestCommand(const CLI::App& app, std::string_view given) {
    std::string best;
    std::size_t bestDistance = 3;
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        const std::size_t distance = editDistance(given, sub->get_name());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = sub->get_name();
        }
    }
    return best;
}

// `tool` is the tool's name for "see TOOL --help".
inline std::string usageErrorLine(const CLI::App& app, const CLI::ParseError& error, int argc,
                                  char** argv, std::string_view tool) {
    const std::string help = " (see " + std::string(tool) + " --help)";
    const auto parsed = app.get_subcommands();
    if (parsed.empty() && argc > 1 && argv[1][0] != '-') {
        const std::string given = argv[1];
        std::string line = "unknown command '" + given + "'";
        const std::string closest = closestCommand(app, given);
        if (!closest.empty()) return line + "; did you mean '" + closest + "'?";
        return line + help;
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !parsed.empty()) {
        const CLI::App* command = parsed.front();
        const std::vector<std::string> extras = command->remaining();
        const std::vector<std::string> stray = extras.empty() ? app.remaining() : extras;
        if (!stray.empty()) {
            std::string line =
                "unexpected argument '" + stray.front() + "' for '" + command->get_name() + "'";
            // "set-clock DIR 2026-03-02 08:00": the shell split the time in two.
            const std::string& first = stray.front();
            if (first.size() >= 4 && first.find(':') != std::string::npos &&
                std::all_of(first.begin(), first.end(),
                            [](char c) { return (c >= '0' && c <= '9') || c == ':'; })) {
                return line + "; quote a date and time: \"YYYY-MM-DD HH:MM:SS\"";
            }
            return line + help;
        }
    }
    return std::string(error.what()) + help;
}

}  // namespace orlavo::cli
