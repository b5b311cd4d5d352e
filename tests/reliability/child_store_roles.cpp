// The roles that use the store as the editor, the runner and the engine do.
#include <unistd.h>

#include <algorithm>
#include <random>
#include <thread>

#include "child_roles.h"
#include "core/file_lock.h"
#include "core/locked_engine_store.h"
#include "runner/write_back.h"
#include "shared_store.h"
#include "tests/core/locked/locked_test_values.h"

namespace orlavo::reliability {

namespace {

using Clock = std::chrono::steady_clock;

// Seeded with the process id, so concurrent children pause differently.
std::mt19937 seededRandom() {
    return std::mt19937(static_cast<std::mt19937::result_type>(::getpid()));
}

// glibc mutexes are not fair: a process that took the mutex straight back could starve the others.
void pause(std::mt19937& random) {
    // Sleeps 100 to 999 µs between operations.
    std::this_thread::sleep_for(std::chrono::microseconds(100 + random() % 900));
}

// Builds the final "done" line; longest_ms is rounded to the nearest millisecond.
std::string figures(std::uint64_t ops, std::uint64_t last, double longestMs) {
    return "done ops=" + std::to_string(ops) + " last=" + std::to_string(last) +
           " longest_ms=" + std::to_string(static_cast<long>(longestMs + 0.5));
}

// The store as a locked load sees it, checked whole; nullopt after saying what is wrong.
std::optional<std::vector<ORVItem>> loadChecked(const LockedStore& store, const char* who) {
    ORVList list;
    if (!store.lockedLoad(list)) {
        fail(std::string(who) + ": the locked load failed");
        return std::nullopt;
    }
    // checkSharedStore yields a description of the first problem found, or nothing when the store
    // is consistent.
    std::vector<ORVItem> records = recordsOf(list);
    if (const auto problem = checkSharedStore(records)) {
        fail(std::string(who) + ": damaged store seen: " + *problem);
        return std::nullopt;
    }
    return records;
}

// One save cycle of saver `saver` inside one hold of the file mutex. `written` is the generation
// it saved last (nullopt before its first save); returns the generation saved now.
std::optional<std::uint32_t> saveCycle(const LockedStore& store, int saver,
                                       std::optional<std::uint32_t> written, double& waitedMs) {
    // The lock object lives until the function returns, so the hold taken by the wait covers the
    // load, the checks and the save together.
    FileLock lock = store.createLock();
    const auto start = Clock::now();
    const LockWait waited = lock.wait(store.lockTimeoutMs());
    // The wait is measured even when it fails, so the failure message can report how long it took.
    waitedMs = msSince(start);
    if (waited != LockWait::kAcquired) {
        fail("saver: no file mutex after " + std::to_string(static_cast<long>(waitedMs)) + " ms");
        return std::nullopt;
    }
    ORVList list;
    if (!store.lockedLoad(list)) {
        fail("saver: the load failed");
        return std::nullopt;
    }
    const std::vector<ORVItem> records = recordsOf(list);
    if (const auto problem = checkSharedStore(records)) {
        fail("saver: damaged store seen: " + *problem);
        return std::nullopt;
    }
    // A saver whose records hold no generation counts as generation 0, so its first save writes
    // generation 1.
    const std::uint32_t stored = saverGeneration(records, saver).value_or(0);
    // Checked only after this saver's first save. For example, if it saved 5 and now reads 4,
    // another process overwrote its save.
    if (written && stored != *written) {
        fail("saver: lost save: the store holds generation " + std::to_string(stored) +
             " after this saver saved " + std::to_string(*written));
        return std::nullopt;
    }
    const std::uint32_t next = stored + 1;
    for (int slot = 0; slot < kSaverSlots; ++slot) {
        ORVItem* record = list.find(saverUid(saver, slot));
        record->smsText = saverRecord(saver, slot, next).smsText;
    }
    // Moving a record to the end moves every record after it in the file: a write-back must find
    // its record anew after every save.
    auto moved = std::make_unique<ORVItem>(*list.find(saverUid(saver, 0)));
    (void)list.remove(list.find(saverUid(saver, 0)));
    if (list.append(std::move(moved)) == nullptr) {
        fail("saver: the append failed");
        return std::nullopt;
    }
    if (!store.lockedSave(list)) {
        fail("saver: the save failed");
        return std::nullopt;
    }
    return next;
}

}  // namespace

// Runs save cycles until the deadline, at least one, carrying each cycle's generation into the
// next. longest_ms is the longest wait for the file mutex, not the longest whole cycle.
int runSaver(const ChildContext& context, int saver, std::chrono::milliseconds duration) {
    auto random = seededRandom();
    const auto deadline = Clock::now() + duration;
    std::optional<std::uint32_t> written;
    std::uint64_t saves = 0;
    double longestMs = 0;
    do {
        double waitedMs = 0;
        written = saveCycle(context.store, saver, written, waitedMs);
        if (!written) return 1;
        longestMs = std::max(longestMs, waitedMs);
        ++saves;
        // Pausing after the cycle has returned lets other processes take the mutex before this
        // saver asks again.
        pause(random);
    } while (Clock::now() < deadline);

    // A final checked load after the last cycle: other savers may have saved since, but this
    // saver's records must still hold its last generation.
    const auto records = loadChecked(context.store, "saver");
    if (!records) return 1;
    if (saverGeneration(*records, saver) != written) return fail("saver: lost the last save");
    say(figures(saves, *written, longestMs));
    return 0;
}

// Each iteration writes back run state number written + 1 from the same event copy, then reloads
// the store and requires its record to hold exactly that number. This catches write-backs lost to
// the savers' reordering.
int runRunner(const ChildContext& context, int runner, std::chrono::milliseconds duration) {
    auto random = seededRandom();
    const std::uint32_t uid = runnerUid(runner);
    // Like the runner, the copy of the event comes from one load long before its write-backs.
    ORVList loaded;
    if (!context.store.lockedLoad(loaded) || loaded.find(uid) == nullptr) {
        return fail("runner: no event " + std::to_string(uid));
    }
    ORVItem event = *loaded.find(uid);
    const runner::RunStateWriteBack writeBack(&context.store, kProductFolder, false);

    const auto deadline = Clock::now() + duration;
    std::uint32_t written = 0;
    double longestMs = 0;
    do {
        test::setRunState(event, uid, written + 1);
        const auto start = Clock::now();
        const bool ok = writeBack.writeRecalcNotify(event);
        const double tookMs = msSince(start);
        if (!ok) {
            return fail("runner: write-back " + std::to_string(written + 1) + " failed after " +
                        std::to_string(static_cast<long>(tookMs)) + " ms");
        }
        ++written;
        longestMs = std::max(longestMs, tookMs);
        const auto records = loadChecked(context.store, "runner");
        if (!records) return 1;
        const auto mine = std::find_if(records->begin(), records->end(),
                                       [&](const ORVItem& r) { return r.uid == uid; });
        if (!test::holdsRunState(*mine, uid, written)) {
            return fail("runner: lost write-back " + std::to_string(written));
        }
        pause(random);
    } while (Clock::now() < deadline);
    // The count of write-backs is also the last number written, so it fills both ops and last.
    say(figures(written, written, longestMs));
    return 0;
}

// Repeats the engine's locked read until the deadline, failing at once on a failed or empty read,
// on an action block that does not decode, or on an inconsistent store. Here longest_ms covers the
// whole locked read, lock wait included.
int runEngineLoader(const ChildContext& context, std::chrono::milliseconds duration) {
    auto random = seededRandom();
    const auto deadline = Clock::now() + duration;
    std::uint64_t loads = 0;
    double longestMs = 0;
    do {
        const auto start = Clock::now();
        const auto loaded = loadEngineStoreLocked(context.store.store(), kChildLockTimeoutMs);
        const double tookMs = msSince(start);
        // The engine reads a store it cannot get as empty; this one is never empty.
        if (!loaded || loaded->events.empty()) {
            return fail("engine-loader: empty store after " +
                        std::to_string(static_cast<long>(tookMs)) + " ms" +
                        (loaded ? std::string() : ": " + loaded.error().message()));
        }
        const std::vector<EngineItem>& items = loaded->events;
        // The conversion yields nothing when an action block cannot be read back into a record.
        const auto records = recordsOf(items);
        if (!records) return fail("engine-loader: an action block does not read back");
        if (const auto problem = checkSharedStore(*records)) {
            return fail("engine-loader: damaged store seen: " + *problem);
        }
        ++loads;
        longestMs = std::max(longestMs, tookMs);
        pause(random);
    } while (Clock::now() < deadline);
    say(figures(loads, loads, longestMs));
    return 0;
}

// Never returns on success. Each iteration takes a fresh lock for its own load and save. The first
// iteration accepts whatever generation is stored and reports it with "start". Every later
// iteration requires the store to hold exactly the generation it saved last. "saving" and "saved"
// bracket each save, so a test that kills this process can tell which generations may be on disk.
int runGenerations(const ChildContext& context) {
    std::optional<std::uint32_t> generation;
    for (bool first = true;; first = false) {
        FileLock lock = context.store.createLock();
        if (lock.wait(context.store.lockTimeoutMs()) != LockWait::kAcquired) {
            return fail("generations: no file mutex");
        }
        ORVList list;
        if (!context.store.lockedLoad(list)) return fail("generations: the load failed");
        const auto stored = generationOfList(list);
        if (!stored || (generation && *stored != *generation)) {
            return fail("generations: the store is not the generation saved last");
        }
        if (first) say("start " + std::to_string(*stored));
        // For example, after "start 7" this role saves 8, and the next cycle must load 8.
        generation = *stored + 1;
        ORVList next;
        // The next generation is built as a fresh list from generationStore rather than by editing
        // the loaded one.
        fillList(next, generationStore(*generation));
        say("saving " + std::to_string(*generation));
        if (!context.store.lockedSave(next)) return fail("generations: the save failed");
        say("saved " + std::to_string(*generation));
    }
}

int runLoad(const ChildContext& context) {
    // The timing starts before the locked load, so the reported milliseconds include any wait for
    // the file mutex.
    const auto start = Clock::now();
    ORVList list;
    if (!context.store.lockedLoad(list)) {
        return fail("load: nothing loaded after " +
                    std::to_string(static_cast<long>(msSince(start))) + " ms");
    }
    say("loaded " + std::to_string(list.count()) + " " +
        std::to_string(static_cast<long>(msSince(start) + 0.5)));
    return 0;
}

}  // namespace orlavo::reliability
