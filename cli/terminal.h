// How readable output is laid out: on a terminal it fits the terminal's width and may use colour
// (never with NO_COLOR set); piped into a file or another program it keeps every field whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orlavo::cli {

struct OutputStyle {
    bool terminal = false;
    bool colour = false;
    // The columns to fit into; 0 for no limit.
    std::size_t width = 0;
};

// The style of standard output: a terminal's width from the terminal (else $COLUMNS, else 80).
OutputStyle stdoutStyle();

// The SGR colours used; `text` comes back unchanged without colour.
inline constexpr std::string_view kBold = "1";
inline constexpr std::string_view kGreen = "32";
inline constexpr std::string_view kYellow = "33";
inline constexpr std::string_view kDim = "2";
inline constexpr std::string_view kRed = "31";
std::string paint(const OutputStyle& style, std::string_view colour, const std::string& text);

}  // namespace orlavo::cli
