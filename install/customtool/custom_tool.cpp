/*
 * Maps the tool's command line to one action and each action to an exit code, and finds the runner
 * beside the tool. parseToolAction tests for an empty command line before it searches, so an empty
 * line (1) and a missing "/A=" (3) give different codes.
 */
#include "install/customtool/custom_tool.h"

#include "core/command_line.h"
#include "core/module_folder.h"
#include "platform/base/text.h"

namespace orlavo::customtool {

namespace {

constexpr std::size_t kActionCapacity = 260;  // 259 characters and the terminator

}  // namespace

ToolAction parseToolAction(std::u16string_view commandLine) {
    if (commandLine.empty()) return ToolAction::NoCommandLine;
    const auto found = findCommandLineValue(commandLine, u"/A=", kActionCapacity);
    // A "/A=" with an empty value counts as missing, not as unknown.
    if (!found || found->value.empty()) return ToolAction::Missing;
    if (ce::equalsIgnoreCase(found->value, u"install")) return ToolAction::Install;
    if (ce::equalsIgnoreCase(found->value, u"uninstall")) return ToolAction::Uninstall;
    return ToolAction::Unknown;
}

int exitCodeOf(ToolAction action) {
    switch (action) {
        case ToolAction::Install:
        case ToolAction::Uninstall:
            return 0;
        case ToolAction::Unknown:
            return 2;
        case ToolAction::Missing:
            return 3;
        case ToolAction::NoCommandLine:
            return 1;
    }
    // Reached only for a value that matches no enumerator, which then gets the code for an unknown
    // action.
    return 2;
}

std::optional<std::u16string> runnerBeside(std::u16string_view toolPath) {
    auto folder = moduleFolderOf(toolPath);
    if (!folder) return std::nullopt;
    // A nullopt from moduleFolderOf passes straight through, so no runner path is formed.
    return *folder + std::u16string(kRunnerName);
}

}  // namespace orlavo::customtool
