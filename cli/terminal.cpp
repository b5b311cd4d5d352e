/*
 * Decides how standard output is styled: whether it is a terminal, whether colour is allowed, and
 * how wide to fit. paint() then wraps text in SGR escapes only when the style permits colour.
 */
#include "cli/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace orlavo::cli {

namespace {

constexpr std::size_t kDefaultWidth = 80;

std::size_t columnsFromEnvironment() {
    const char* columns = std::getenv("COLUMNS");
    if (columns == nullptr) return 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(columns, &end, 10);
    // Accepts only plain digits giving 1..9999. For example, "120" gives 120, while "120x", "" or
    // "0" give 0, meaning none.
    return end != columns && *end == '\0' && value > 0 && value < 10'000 ? value : 0;
}

}  // namespace

OutputStyle stdoutStyle() {
    OutputStyle style;
    // Not a terminal keeps the default: no colour, and width 0, meaning no limit.
    if (isatty(STDOUT_FILENO) == 0) return style;
    style.terminal = true;
    const char* noColor = std::getenv("NO_COLOR");
    // NO_COLOR set to an empty string counts as unset.
    style.colour = noColor == nullptr || *noColor == '\0';
    winsize size{};
    // A terminal reporting 0 columns falls back to $COLUMNS, then to 80.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        style.width = size.ws_col;
    } else {
        const std::size_t columns = columnsFromEnvironment();
        style.width = columns != 0 ? columns : kDefaultWidth;
    }
    return style;
}

std::string paint(const OutputStyle& style, std::string_view colour, const std::string& text) {
    // Empty text gets no escape codes at all.
    if (!style.colour || text.empty()) return text;
    return "\x1b[" + std::string(colour) + "m" + text + "\x1b[0m";
}

}  // namespace orlavo::cli
