// Reading what device_fs_child wrote about itself (see device_fs_child.cpp).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "tests/support/eventually.h"

namespace orlavo::test {

using ChildReport = std::map<std::string, std::string>;

inline std::string unhex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

// The report of child `pid` in device `root`; values decoded, "argc" and "fds" as written.
inline std::optional<ChildReport> readChildReport(const std::filesystem::path& root, pid_t pid) {
    std::ifstream in(root / ("report." + std::to_string(pid)));
    if (!in) return std::nullopt;
    ChildReport report;
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        report[key] = key == "argc" || key == "fds" ? value : unhex(value);
    }
    return report;
}

// For a child nobody waits for: the report once the child has written it (up to 20 s).
inline std::optional<ChildReport> awaitChildReport(const std::filesystem::path& root, pid_t pid) {
    std::optional<ChildReport> report;
    const auto written = [&] {
        report = readChildReport(root, pid);
        return report && report->count("fds") != 0;
    };
    if (!eventually(written, std::chrono::seconds(20))) return std::nullopt;
    return report;
}

}  // namespace orlavo::test
