// Twelve programs on one store at once: four savers save whole stores as the editor does, four
// runners write back run states of their own events, two processes read the store as the engine
// does and two call CalculateEvents of the device's engine. Nobody may see a damaged store, lose a
// save or a write-back, wait out a time-out, or hang; the journal of performed occurrences keeps
// the entries of events whose schedule no save changed. The run lasts ORLAVO_STRESS_SECONDS (10 s
// by default, 10 minutes in `make stress`).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/engine_store.h"
#include "core/performed_journal.h"
#include "engine/active_set.h"
#include "platform/ipc/named_event.h"
#include "reliability_device.h"
#include "shared_store.h"
#include "tests/core/locked/locked_test_values.h"

namespace orlavo::reliability {
namespace {

using namespace std::chrono_literals;

struct Participant {
    std::string name;
    std::unique_ptr<test::ChildProcess> process;
    std::map<std::string, std::string> figures;
};

// The nearest occurrence the rules give for the store's events at that reference.
ce::FileTime nearestFor(const std::vector<EngineItem>& events, ce::FileTime reference) {
    std::vector<const StorageItem*> records;
    for (const EngineItem& event : events) records.push_back(&event);
    return computeActiveSet(records, reference).nearest;
}

TEST(Concurrency, SaversRunnersEngineReadersAndCalculationsLoseNothingAndNeverWaitOut) {
    ReliabilityDevice device(DeviceSetup::kEngineOnly);
    device.saveStore(sharedStore());
    // The journal of performed occurrences: an entry for each runner event, whose schedule no
    // save changes, and one of an event the store no longer holds.
    const auto journalFile = journalPathFor(device.storeIdentity().hostPath());
    Journal journal;
    for (int i = 0; i < kRunners; ++i) {
        markTaken(journal, runnerEvent(i), *ce::makeFileTime(2030, 1, 1 + i, 9, 0));
    }
    const Journal runnersOnly = journal;
    ORVItem removed = runnerEvent(0);
    removed.uid = 999;
    markTaken(journal, removed, *ce::makeFileTime(2030, 1, 1, 9, 0));
    ASSERT_TRUE(writeJournal(journalFile, journal));
    const auto duration = stressDuration();
    const std::string ms =
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
    const ce::NotificationHandle firstHandle = device.probeHandle();

    std::vector<Participant> participants;
    const auto add = [&](std::string name, const std::string& role, std::vector<std::string> args) {
        participants.push_back({std::move(name), device.child(role, args), {}});
    };
    for (int i = 0; i < kSavers; ++i)
        add("saver " + std::to_string(i), "saver", {std::to_string(i), ms});
    for (int i = 0; i < kRunners; ++i)
        add("runner " + std::to_string(i), "runner", {std::to_string(i), ms});
    for (int i = 0; i < 2; ++i) add("engine reader " + std::to_string(i), "engine-loader", {ms});
    for (int i = 0; i < 2; ++i) add("calculator " + std::to_string(i), "calculator", {ms});

    // Each participant ends by itself once the run is over; one still going long after that is
    // stuck (a deadlock, or a wait that never ends).
    const auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(duration + 120s);
    for (Participant& participant : participants) {
        SCOPED_TRACE(participant.name);
        const auto line = participant.process->readLine(patience);
        ASSERT_TRUE(line.has_value()) << "no end within the run and two minutes";
        ASSERT_EQ(line->rfind("done ", 0), 0u) << *line;
        participant.figures = fieldsOf(*line);
        EXPECT_EQ(participant.process->waitExit(30s), 0);
    }

    std::printf("[ figures  ] %ld s run\n", static_cast<long>(duration.count()));
    long operations = 0;
    for (const Participant& participant : participants) {
        std::string text;
        for (const auto& [key, value] : participant.figures) text += " " + key + "=" + value;
        std::printf("[ figures  ] %-16s%s\n", participant.name.c_str(), text.c_str());
        operations += fieldNumber(participant.figures, "ops");
        EXPECT_GT(fieldNumber(participant.figures, "ops"), 0) << participant.name << " did nothing";
    }
    const ce::NotificationHandle afterRun = device.probeHandle();
    // Every recalculation that found an event to arm set two entries (time and clock change).
    std::printf("[ figures  ] %ld operations, about %ld recalculations\n", operations,
                static_cast<long>(afterRun - firstHandle - 1) / 2);

    // What every writer did last is in the store, and the store is whole.
    ORVList list;
    ASSERT_TRUE(device.lockedStore().lockedLoad(list));
    const std::vector<ORVItem> records = recordsOf(list);
    ASSERT_EQ(checkSharedStore(records), std::nullopt);
    for (int i = 0; i < kSavers; ++i) {
        EXPECT_EQ(saverGeneration(records, i),
                  static_cast<std::uint32_t>(fieldNumber(participants[i].figures, "last")))
            << "saver " << i;
    }
    for (int i = 0; i < kRunners; ++i) {
        const auto written =
            static_cast<std::uint32_t>(fieldNumber(participants[kSavers + i].figures, "last"));
        EXPECT_TRUE(test::holdsRunState(*list.find(runnerUid(i)), runnerUid(i), written))
            << "runner " << i;
    }

    // Every save kept the runner events' entries and dropped the removed event's.
    const auto journalAfter = readJournal(journalFile);
    ASSERT_TRUE(journalAfter);
    EXPECT_EQ(*journalAfter, runnersOnly);

    // The engine still arms the store: one more recalculation puts the runner's time trigger at the
    // nearest occurrence of the final store.
    auto changed = ce::NamedEvent::create(device.root(), kChangeEventName);
    ASSERT_TRUE(changed);
    const auto events = loadEngineStore(device.storeIdentity().hostPath());
    ASSERT_TRUE(events);
    const ce::FileTime nearestBefore = nearestFor(events->events, device.now() + 1);
    auto engine = device.child("engine");
    ASSERT_EQ(engine->readLine(), "ready");
    ASSERT_TRUE(engine->writeLine("calc"));
    ASSERT_EQ(engine->readLine(), "calc 1");
    ASSERT_EQ(changed->wait(60'000), ce::EventWait::Signaled);
    const ce::FileTime nearestAfter = nearestFor(events->events, device.now() + 1);
    ASSERT_TRUE(engine->writeLine("quit"));
    EXPECT_TRUE(engine->readLine().value_or("").starts_with("unloaded"));

    int timeTriggers = 0;
    int dueTriggers = 0;
    const ce::FileTime end = device.now();
    for (const auto& entry : device.runnerNotifications()) {
        if (entry.trigger.type != ce::TriggerType::Time) continue;
        const auto start = ce::systemTimeToFileTime(entry.trigger.start);
        ASSERT_TRUE(start);
        // An occurrence that fell due during the run is left to the device service, which does
        // not run here.
        if (*start <= end) {
            ++dueTriggers;
            continue;
        }
        ++timeTriggers;
        // Millisecond precision of the trigger's calendar time.
        const ce::FileTime armed = *start / 10'000;
        EXPECT_TRUE(armed == nearestBefore / 10'000 || armed == nearestAfter / 10'000);
    }
    EXPECT_EQ(timeTriggers, 1);
    EXPECT_EQ(device.runnerNotifications().size(), 2u + static_cast<std::size_t>(dueTriggers));
}

}  // namespace
}  // namespace orlavo::reliability
