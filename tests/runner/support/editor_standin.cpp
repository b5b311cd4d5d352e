// An editor stand-in for the handshake tests: holds the store's events in a shared list, runs the
// change listener, and answers commands on stdin:
//   list  -> "list uid:skipNext:snoozeCount ..." as its list holds them
//   busy  -> takes the list as a busy main thread would ("busy"), until the next line "free"
//   quit  -> stops the listener and ends ("bye")
// Every notice from the listener prints "notice".
#include <unistd.h>

#include <iostream>
#include <string>

#include "core/change_listener.h"
#include "core/store_identity.h"
#include "platform/base/text.h"

namespace {

void say(const std::string& line) {
    const std::string bytes = line + "\n";
    (void)::write(1, bytes.data(), bytes.size());  // one write: whole lines from both threads
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const ce::DeviceRoot device{argv[1]};
    const auto store = orlavo::StoreIdentity::at(device, u"\\Program Files\\Orlavo\\storage.dat");
    if (!store) return 2;

    orlavo::SharedEventList events;
    {
        auto access = events.access();
        access->setPath(store->hostPath());
        (void)access->load();
    }
    auto listener = orlavo::ChangeListener::start(*store, u"\\Program Files\\Orlavo\\", events,
                                                  [] { say("notice"); });
    if (!listener) return 3;
    say("ready");

    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "list") {
            auto access = events.access();
            std::string line = "list";
            for (const orlavo::ORVItem& event : access.list()) {
                line += " " + std::to_string(event.uid) + ":" + std::to_string(event.skipNext) +
                        ":" + std::to_string(event.snoozeCount);
            }
            say(line);
        } else if (command == "busy") {
            auto access = events.access();
            say("busy");
            while (std::getline(std::cin, command) && command != "free") {
            }
            say("free");
        } else if (command == "quit") {
            break;
        }
    }
    listener.reset();
    say("bye");
    return 0;
}
