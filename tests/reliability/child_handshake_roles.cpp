// The two sides of the runner's write-back handshake: the editor's change listener on its shared
// list, and the runner's write-back repeated until the test says stop.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <thread>

#include "child_roles.h"
#include "core/change_listener.h"
#include "runner/write_back.h"
#include "shared_store.h"

namespace orlavo::reliability {

namespace {

using Clock = std::chrono::steady_clock;

// Whether stdin has a line waiting, without blocking.
bool inputWaiting() {
    pollfd entry{STDIN_FILENO, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

}  // namespace

int runEditor(const ChildContext& context) {
    SharedEventList events;
    {
        auto access = events.access();
        if (!context.store.lockedLoad(access.list())) return fail("editor: the load failed");
    }
    auto listener = ChangeListener::start(context.store.store(), std::u16string(kProductFolder),
                                          events, [] { say("notice"); });
    if (!listener) return fail("editor: the listener did not start");
    say("ready");
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command != "list") continue;
        auto access = events.access();
        std::string line = "list";
        for (const ORVItem& event : access.list()) {
            line += " " + std::to_string(event.uid) + ":" + std::to_string(event.snoozeCount);
        }
        say(line);
    }
    return 0;
}

int runEditorSaver(const ChildContext& context, std::chrono::milliseconds duration) {
    SharedEventList events;
    {
        auto access = events.access();
        if (!context.store.lockedLoad(access.list())) return fail("editor-saver: the load failed");
    }
    auto listener =
        ChangeListener::start(context.store.store(), std::u16string(kProductFolder), events, [] {});
    if (!listener) return fail("editor-saver: the listener did not start");

    const auto deadline = Clock::now() + duration;
    std::uint32_t generation = 0;
    double longestMs = 0;
    do {
        // A user's edits come with pauses; without them the mutex would rarely go to a runner.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        auto access = events.access();
        ++generation;
        ORVList& list = access.list();
        for (int slot = 0; slot < kSaverSlots; ++slot) {
            list.find(saverUid(0, slot))->smsText = saverRecord(0, slot, generation).smsText;
        }
        auto moved = std::make_unique<ORVItem>(*list.find(saverUid(0, 0)));
        (void)list.remove(list.find(saverUid(0, 0)));
        if (list.append(std::move(moved)) == nullptr) return fail("editor-saver: append failed");
        // The runners hold the file mutex while they wait for this editor's answer; the listener
        // answers while this thread waits here with the list in hand.
        const auto start = Clock::now();
        if (!SharedEventList::lockedSave(context.store, access)) {
            return fail("editor-saver: save " + std::to_string(generation) + " failed");
        }
        longestMs = std::max(longestMs, msSince(start));
    } while (Clock::now() < deadline);
    listener->stop();
    say("done ops=" + std::to_string(generation) + " last=" + std::to_string(generation) +
        " longest_ms=" + std::to_string(static_cast<long>(longestMs + 0.5)));
    return 0;
}

int runWriteBacks(const ChildContext& context, std::uint32_t uid, std::uint32_t answerTimeoutMs) {
    ORVList loaded;
    if (!context.store.lockedLoad(loaded) || loaded.find(uid) == nullptr) {
        return fail("write-backs: no event " + std::to_string(uid));
    }
    ORVItem event = *loaded.find(uid);
    const runner::RunStateWriteBack writeBack(&context.store, kProductFolder, false,
                                              answerTimeoutMs);
    say("ready");
    std::uint32_t n = 0;
    while (!inputWaiting()) {
        event.snoozeCount = ++n;
        const auto start = Clock::now();
        const bool ok = writeBack.writeRecalcNotify(event);
        say("wb " + std::to_string(n) + " " + (ok ? "1 " : "0 ") +
            std::to_string(static_cast<long>(msSince(start) + 0.5)));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    say("done ops=" + std::to_string(n));
    return 0;
}

}  // namespace orlavo::reliability
