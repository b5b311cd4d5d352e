#include "runner/get_data.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/command_line.h"
#include "core/decimal_number.h"
#include "core/file_lock.h"
#include "core/test_run_file.h"
#include "platform/files/device_files.h"

namespace orlavo::runner {

namespace {

// The value of a key, empty when the key is missing (callers clear their buffers first).
std::u16string lookUp(std::u16string_view commandLine, std::u16string_view key) {
    auto found = findCommandLineValue(commandLine, key, kCommandLineValueCapacity);
    return found ? std::move(found->value) : std::u16string();
}

bool getTestRunData(RunnerState& state, std::u16string_view commandLine,
                    std::vector<ORVItem>& due) {
    const std::u16string path = lookUp(commandLine, u"/F=");
    if (!isEditorTestRunFile(path, state.moduleFolder)) return false;
    auto file = readTestRunFile(state.root(), path);
    if (!file) return false;
    state.eventTime = file->eventTime;
    for (ORVItem& event : file->events) due.push_back(std::move(event));
    // Deleted whether or not it held a record: the editor leaves it to the runner.
    (void)ce::deleteFile(state.root(), path);
    return !due.empty();
}

bool getScheduledData(RunnerState& state, std::u16string_view commandLine, const LockedStore* store,
                      std::vector<ORVItem>& due, std::optional<LoadedStoreFile>* loaded) {
    std::vector<std::uint32_t> ids = parseIdentifierList(lookUp(commandLine, u"/ID="));
    // Looked up once per stored event: sorted, a large store with many due events stays cheap.
    std::sort(ids.begin(), ids.end());
    const std::int64_t time = parseDecimalInt64(lookUp(commandLine, u"/T="));
    // The platform converts no file time with the top bit set; the event time then stays 0.
    state.eventTime =
        time >= 0 ? ce::fileTimeToSystemTime(static_cast<ce::FileTime>(time)) : ce::SystemTime{};

    if (store == nullptr) return false;
    ORVList stored;
    {
        // Held across the load and the capture, so that the file captured is the file read.
        FileLock lock = store->createLock();
        if (lock.created() && lock.wait(store->lockTimeoutMs()) == LockWait::kAcquired) {
            // Whatever was read counts, as for a damaged record.
            (void)store->loadWithConversion(stored);
            if (loaded != nullptr && !stored.empty()) *loaded = LoadedStoreFile::capture(*store);
        }
    }
    for (const ORVItem& event : stored) {
        if (!std::binary_search(ids.begin(), ids.end(), event.uid)) continue;
        ORVItem copy = event;
        copy.firedTime = state.eventTime;
        due.push_back(std::move(copy));
    }
    return !due.empty();
}

}  // namespace

bool getData(RunnerState& state, std::u16string_view commandLine, const LockedStore* store,
             std::vector<ORVItem>& due, std::optional<LoadedStoreFile>* loaded) {
    state.testRun = !lookUp(commandLine, u"/TEST=").empty();
    if (state.testRun) return getTestRunData(state, commandLine, due);
    return getScheduledData(state, commandLine, store, due, loaded);
}

}  // namespace orlavo::runner
