// The custom tool: the setup library runs it with "/A=install" after installation and with
// "/A=uninstall" before removal. After installation it starts the product's runner once without
// arguments, so that the engine arms the notifications of an existing store right away.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/product_names.h"

namespace orlavo::customtool {

enum class ToolAction {
    Install,        // start the runner; exit code 0
    Uninstall,      // nothing; 0
    Unknown,        // any other action: nothing; 2
    Missing,        // no "/A=", or an empty value: nothing; 3
    NoCommandLine,  // an empty command line: nothing; 1
};

// "/A=" at the start of the command line or after a blank, its value in double quotes or up to
// the next blank (at most 259 characters), matched without regard to case.
ToolAction parseToolAction(std::u16string_view commandLine);

int exitCodeOf(ToolAction action);

using orlavo::kRunnerName;

// The runner beside the tool: the tool's path up to its last "\" followed by "OrlavoUtil.exe";
// nullopt for a path without "\".
std::optional<std::u16string> runnerBeside(std::u16string_view toolPath);

}  // namespace orlavo::customtool
