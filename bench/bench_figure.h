// One line per measured figure, for scripts/run-bench.sh to gather into its table:
//   FIGURE|<name>|<value>|<unit>|<goal>|<peer value>|<ratio>|<met or MISSED>
// Fields that do not apply are "-". The programs print their own detail around these lines.
#pragma once

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace orlavo::bench {

struct Figure {
    std::string name;
    double value = 0;
    std::string unit;
    std::string goal = "-";       // as the table shows it, e.g. "<= 5 ms"
    std::optional<double> peer;   // the peer's figure for the same work, same unit
    std::optional<double> ratio;  // how many times better ours is (or what the goal compares)
    std::optional<bool> met;      // nullopt: a figure without a goal
};

inline std::string formatNumber(double value) {
    char text[64];
    if (value >= 1000) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else if (value >= 10) {
        std::snprintf(text, sizeof text, "%.1f", value);
    } else {
        std::snprintf(text, sizeof text, "%.3g", value);
    }
    return text;
}

// Ratios near a goal of "2x" need their second decimal.
inline std::string formatRatio(double ratio) {
    if (ratio >= 10) return formatNumber(ratio) + "x";
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", ratio);
    return text;
}

inline void printFigure(const Figure& figure) {
    std::printf("FIGURE|%s|%s|%s|%s|%s|%s|%s\n", figure.name.c_str(),
                formatNumber(figure.value).c_str(), figure.unit.c_str(), figure.goal.c_str(),
                figure.peer ? formatNumber(*figure.peer).c_str() : "-",
                figure.ratio ? formatRatio(*figure.ratio).c_str() : "-",
                !figure.met ? "-" : (*figure.met ? "met" : "MISSED"));
    std::fflush(stdout);
}

// Quantile of a sample (nearest rank); the sample is sorted in place.
inline double quantile(std::vector<double>& sample, double q) {
    if (sample.empty()) return 0;
    std::sort(sample.begin(), sample.end());
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(sample.size() - 1) + 0.5);
    return sample[std::min(rank, sample.size() - 1)];
}

}  // namespace orlavo::bench
