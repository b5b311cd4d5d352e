// The runner's in-place write-back of one event's run state, and the editor's refresh of it.
#include "core/run_state_write.h"

#include <gtest/gtest.h>

#include "../store/store_test_support.h"
#include "core/file_lock.h"
#include "locked_test_support.h"

namespace orlavo {
namespace {

using test::Bytes;

// The 18 bytes that the write-back of write number n puts into the file for uid.
Bytes runStateBytes(std::uint32_t uid, std::uint32_t n) {
    StorageItem state;
    test::setRunState(state, uid, n);
    return test::ByteBuilder()
        .u16(state.skipNext)
        .u64(state.snoozeTime)
        .u32(state.snoozeSpare)
        .u32(state.snoozeCount);
}

// Every persisted field of a record as the file holds them.
Bytes recordBytes(const StorageItem& record) {
    MemoryWriter out;
    EXPECT_TRUE(record.write(out));
    return out.take();
}

// The sample store, its bytes, and the runner's own copy of each event (loaded under the lock the
// runner holds across its write-backs).
class RunStateWrite : public ::testing::Test {
  protected:
    void SetUp() override {
        test::saveSampleStore(device);
        before = test::readFile(device.storeFile());
        ASSERT_EQ(lock.wait(), LockWait::kAcquired);
        ASSERT_TRUE(store.lockedLoad(runnerCopy));
    }

    test::TempStoreDevice device;
    LockedStore store = device.store();
    FileLock lock = store.createLock();
    ORVList runnerCopy;
    Bytes before;
};

TEST_F(RunStateWrite, ChangesExactlyTheEighteenBytesAtTheRecordsByteEighteen) {
    for (const std::uint32_t uid : test::kSampleUids) {
        ORVItem* event = runnerCopy.find(uid);
        test::setRunState(*event, uid, 5);
        // Other fields of the runner's copy never reach the file.
        event->smsText = u"runner's own text";
        event->eventTime += 1;

        const Bytes start = test::readFile(device.storeFile());
        ASSERT_EQ(writeRunState(store, *event), WriteBackResult::kWritten) << uid;
        const Bytes after = test::readFile(device.storeFile());

        ASSERT_EQ(after.size(), start.size());
        const std::size_t at = event->runStateOffset;
        EXPECT_EQ(Bytes(after.begin() + at, after.begin() + at + 18), runStateBytes(uid, 5));
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (i < at || i >= at + 18) {
                ASSERT_EQ(after[i], start[i]) << "uid " << uid << " byte " << i;
            }
        }
    }
    // The first record starts right after the header, so its block is at file byte 8 + 18.
    EXPECT_EQ(runnerCopy.find(1)->runStateOffset, kHeaderSize + kRunStateOffsetInRecord);
}

TEST_F(RunStateWrite, AnEventTheEditorDeletedFailsAtPointTwoAndChangesNothing) {
    ORVItem* event = runnerCopy.find(2);
    test::setRunState(*event, 2, 1);
    ORVList editor;
    ASSERT_TRUE(store.lockedLoad(editor));
    ASSERT_TRUE(editor.remove(editor.find(2)));
    ASSERT_TRUE(store.lockedSave(editor));
    const Bytes saved = test::readFile(device.storeFile());

    EXPECT_EQ(writeRunState(store, *event), WriteBackResult::kNotFound);
    EXPECT_EQ(test::readFile(device.storeFile()), saved);

    // A store that is gone is not made again by a write-back.
    std::filesystem::remove(device.storeFile());
    EXPECT_EQ(writeRunState(store, *runnerCopy.find(1)), WriteBackResult::kNotFound);
    EXPECT_FALSE(std::filesystem::exists(device.storeFile()));
}

TEST_F(RunStateWrite, TheWriteFollowsTheRecordWhereTheEditorsLastSaveMovedIt) {
    ORVList editor;
    ASSERT_TRUE(store.lockedLoad(editor));
    auto moved = editor.head()->clone();
    ASSERT_TRUE(editor.remove(editor.head()));
    ASSERT_TRUE(editor.append(std::move(moved)));
    editor.find(3)->parameters = u"/changed by the editor";
    ASSERT_TRUE(store.lockedSave(editor));

    // The runner's copy still carries the offsets of the store it loaded earlier.
    ORVItem* event = runnerCopy.find(3);
    test::setRunState(*event, 3, 4);
    ASSERT_EQ(writeRunState(store, *event), WriteBackResult::kWritten);

    ORVList reloaded;
    ASSERT_TRUE(store.lockedLoad(reloaded));
    ASSERT_EQ(reloaded.count(), 3u);
    EXPECT_TRUE(test::holdsRunState(*reloaded.find(3), 3, 4));
    EXPECT_EQ(reloaded.find(3)->parameters, u"/changed by the editor");
    for (const std::uint32_t uid : {1u, 2u})
        EXPECT_TRUE(test::holdsRunState(*reloaded.find(uid), uid, 0));
}

TEST_F(RunStateWrite, AFailedFieldWriteNamesItsPointAndLeavesTheFieldsBeforeIt) {
    const std::uint32_t uid = 2;
    ORVItem* event = runnerCopy.find(uid);
    test::setRunState(*event, uid, 3);
    const std::size_t at = event->runStateOffset;
    const Bytes fresh = runStateBytes(uid, 3);
    const std::size_t fieldEnd[] = {0, 2, 10, 14, 18};  // bytes written before field n fails

    for (std::uint64_t n = 1; n <= 4; ++n) {
        test::writeFile(device.storeFile(), before);
        EXPECT_EQ(static_cast<int>(writeRunState(store, *event, n)), static_cast<int>(3 + n));
        Bytes expected = before;
        std::copy(fresh.begin(), fresh.begin() + fieldEnd[n - 1], expected.begin() + at);
        EXPECT_EQ(test::readFile(device.storeFile()), expected) << n;
    }
}

TEST_F(RunStateWrite, RefreshCopiesExactlyTheFourRunStateFields) {
    // The editor's list, with unsaved changes of its own to the event.
    ORVList editor;
    ASSERT_TRUE(store.lockedLoad(editor));
    ORVItem* mine = editor.find(1);
    mine->smsText = u"edited";
    mine->enabled = 0;
    mine->monthlyDay = 12;
    mine->nextOccurrence = 42;

    ORVItem* event = runnerCopy.find(1);
    test::setRunState(*event, 1, 2);
    ASSERT_EQ(writeRunState(store, *event), WriteBackResult::kWritten);

    ORVItem expected = *mine;
    test::setRunState(expected, 1, 2);
    ASSERT_TRUE(refreshRunState(store, editor, 1));  // under the runner's lock, as in the handshake
    EXPECT_EQ(recordBytes(*mine), recordBytes(expected));
    EXPECT_EQ(mine->nextOccurrence, 42u);
    EXPECT_EQ(mine->runStateOffset, expected.runStateOffset);
    for (const std::uint32_t uid : {2u, 3u})
        EXPECT_TRUE(test::holdsRunState(*editor.find(uid), uid, 0));

    // An event missing on either side refreshes nothing.
    ASSERT_TRUE(editor.remove(editor.find(2)));
    EXPECT_FALSE(refreshRunState(store, editor, 2));
    EXPECT_FALSE(refreshRunState(store, editor, 99));
}

// The write at the offsets of the runner's own load, with the file of that load captured under the
// same hold of the lock.
class RunStateWriteAtLoadedOffsets : public RunStateWrite {
  protected:
    void SetUp() override {
        RunStateWrite::SetUp();
        loaded = LoadedStoreFile::capture(store);
        ASSERT_TRUE(loaded);
    }

    // A store of the sample's records with uid 9 in front of them, which moves every block.
    Bytes storeWithARecordInFront() {
        ORVList changed;
        auto front = std::make_unique<ORVItem>();
        front->uid = 9;
        front->actionType = RUN_PROGRAM;
        front->program = u"\\Windows\\a program with a long name.exe";
        EXPECT_TRUE(changed.append(std::move(front)));
        for (const ORVItem& event : runnerCopy) EXPECT_TRUE(changed.append(event.clone()));
        return *changed.serialize();
    }

    std::optional<LoadedStoreFile> loaded;
};

TEST_F(RunStateWriteAtLoadedOffsets, WritesAtTheOffsetsOfItsLoadWithoutReadingTheStoreAgain) {
    // Record 1 (the first) damaged in place, its action length 0 (same file, same size): a load
    // now stops before record 3, so only a write that reads nothing again still finds its block.
    MemoryWriter schedule;
    ASSERT_TRUE(runnerCopy.find(1)->StorageItem::write(schedule));
    const std::size_t lengthField = kHeaderSize + schedule.bytes().size();
    Bytes damaged = before;
    damaged[lengthField] = 0;
    damaged[lengthField + 1] = 0;
    test::writeFile(device.storeFile(), damaged);

    ORVItem* event = runnerCopy.find(3);
    test::setRunState(*event, 3, 6);
    EXPECT_EQ(writeRunState(store, *event), WriteBackResult::kNotFound);
    ASSERT_EQ(writeRunState(store, *event, *loaded), WriteBackResult::kWritten);

    Bytes expected = damaged;
    const Bytes block = runStateBytes(3, 6);
    std::copy(block.begin(), block.end(), expected.begin() + event->runStateOffset);
    EXPECT_EQ(test::readFile(device.storeFile()), expected);
}

// Another file or another size: the blocks are found again where the store now holds them.
struct StoreChangeCase {
    const char* name;
    void (*change)(const std::filesystem::path& store, const Bytes& changed);
};

class LoadedOffsetsOutdated : public RunStateWriteAtLoadedOffsets,
                              public ::testing::WithParamInterface<StoreChangeCase> {};

TEST_P(LoadedOffsetsOutdated, TheWriteFindsTheRecordAgain) {
    GetParam().change(device.storeFile(), storeWithARecordInFront());
    const Bytes changed = test::readFile(device.storeFile());

    ORVItem* event = runnerCopy.find(3);
    test::setRunState(*event, 3, 4);
    ASSERT_EQ(writeRunState(store, *event, *loaded), WriteBackResult::kWritten);

    ORVList reloaded;
    ASSERT_TRUE(store.lockedLoad(reloaded));
    ASSERT_EQ(reloaded.count(), 4u);
    EXPECT_TRUE(test::holdsRunState(*reloaded.find(3), 3, 4));
    Bytes expected = changed;
    const Bytes block = runStateBytes(3, 4);
    std::copy(block.begin(), block.end(), expected.begin() + reloaded.find(3)->runStateOffset);
    EXPECT_EQ(test::readFile(device.storeFile()), expected);
}

const StoreChangeCase kStoreChanges[] = {
    {"ReplacedByASave",
     [](const std::filesystem::path& store, const Bytes& changed) {
         // A save writes a new file and renames it over the store.
         const std::filesystem::path next = store.string() + ".next";
         test::writeFile(next, changed);
         std::filesystem::rename(next, store);
     }},
    {"GrownInPlace",
     [](const std::filesystem::path& store, const Bytes& changed) {
         // The same file (its inode), truncated and written again with more bytes.
         test::writeFile(store, changed);
     }},
};

void PrintTo(const StoreChangeCase& c, std::ostream* out) {
    *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(Changes, LoadedOffsetsOutdated, ::testing::ValuesIn(kStoreChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orlavo
