// A program that loads the engine library the way the editor and the runner do and drives it from
// stdin, one command a line, answering each on stdout:
//   calc    -> "calc <result of CalculateEvents>"
//   unload  -> "unloaded" once the unload (and the worker's last recalculation) is over
//   keep    -> hands the library to a static handle made before it was loaded, which unloads it
//              only while the process ends ("kept")
//   exit    -> ends the process at once, without unloading the library
//   quit    -> returns from main, which unloads the library unless it was kept
// Arguments: the device root and the library's device path. Answers "ready" or "failed" first.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "engine/orlavo_engine_api.h"
#include "platform/files/library.h"
#include "platform/base/text.h"

namespace {

// Constructed before main, so it is destroyed after the exit handlers the library registers
// when it is loaded.
std::optional<ce::Library> kept;

void answer(const std::string& line) {
    std::cout << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const ce::DeviceRoot root(argv[1]);
    std::optional<ce::Library> library = ce::Library::load(root, ce::toUtf16(argv[2])).toOptional();
    auto* calculate =
        library ? library->function<orlavo::CalculateEventsFunction>(orlavo::kCalculateEventsExport)
                : nullptr;
    if (calculate == nullptr) {
        answer("failed");
        return 1;
    }
    answer("ready");

    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "calc") {
            answer(calculate ? "calc " + std::to_string(calculate()) : "calc unloaded");
        } else if (command == "unload") {
            library.reset();
            calculate = nullptr;
            answer("unloaded");
        } else if (command == "keep") {
            kept = std::move(library);
            library.reset();
            answer("kept");
        } else if (command == "exit") {
            std::exit(0);
        } else if (command == "quit") {
            break;
        } else {
            answer("unknown " + command);
        }
    }
    return 0;
}
