#include "cli/cli_output.h"

#include <cstdio>
#include <string>

namespace orlavo::cli {

namespace {

// Line breaks inside a message would split it for scripts that read stderr line by line.
void printLine(std::string_view prefix, std::string_view message) {
    std::string line(prefix);
    for (const char c : message) line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

}  // namespace

int fail(std::string_view message) {
    printLine("orlavoctl: ", message);
    return kExitFailed;
}

void warn(std::string_view message) {
    printLine("orlavoctl: warning: ", message);
}

}  // namespace orlavo::cli
