// Running orlavoctl with its standard output on a pseudo-terminal of a given width, as a person
// at a terminal runs it.
#pragma once

#include <string>
#include <vector>

#include "cli_test_support.h"

namespace orlavo::test {

// stdout and stderr both arrive on the terminal: `out` holds both, with the terminal's "\r\n"
// turned back into "\n". `noColor` sets NO_COLOR=1 for the program.
CtlResult runCtlOnTerminal(const std::vector<std::string>& args, unsigned short columns,
                           bool noColor = false);

// `text` without its SGR colour sequences.
std::string withoutColour(const std::string& text);

}  // namespace orlavo::test
