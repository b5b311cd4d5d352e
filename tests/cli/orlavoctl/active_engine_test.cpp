// active on stores that the editor's list reader and the engine's reader take differently: what
// active shows must be what the device's engine arms and hands out through GetActiveEvents.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "cli_test_support.h"
#include "core/byte_io.h"
#include "core/engine_store.h"
#include "core/store_format.h"
#include "engine/orlavo_engine_api.h"
#include "platform/base/text.h"
#include "platform/files/library.h"
#include "platform/notify/notifications.h"
#include "tests/support/open_device.h"

namespace orlavo::test {
namespace {

using nlohmann::json;

// The device clock for every case; all record times lie days after it, so each record is still to
// fire.
constexpr const char* kNow = "2009-04-27 10:30:15";

// An enabled one-time record at `time`, with a phone number and a text.
ORVItem onceSms(std::uint32_t uid, const char* time) {
    ORVItem event = record(uid);
    event.occurrenceType = kOnce;
    event.eventTime = at(time);
    event.enabled = 1;
    event.phone = u"555";
    event.smsText = u"hi";
    return event;
}

// The bytes of one record; with `emptyAction` its action layer is a length of 0 and nothing more,
// which the engine keeps and the editor's reader stops at.
std::vector<std::uint8_t> recordBytes(const ORVItem& event, bool emptyAction = false) {
    MemoryWriter out;
    if (emptyAction) {
        EngineItem bare;
        // Only the StorageItem part of the event is copied, so the write carries the base fields
        // with the empty action layer.
        static_cast<StorageItem&>(bare) = event;
        EXPECT_TRUE(bare.write(out));
    } else {
        EXPECT_TRUE(event.write(out));
    }
    return out.take();
}

std::vector<std::uint8_t> storeBytes(std::uint16_t magic,
                                     const std::vector<std::vector<std::uint8_t>>& records) {
    // The header fields come in order: magic, format version, list store version; the records
    // follow back to back.
    MemoryWriter out;
    EXPECT_TRUE(out.writeLe(magic) && out.writeLe(kFormatVersion) &&
                out.writeLe(kOrvListStoreVersion));
    auto bytes = out.take();
    for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    return bytes;
}

// What the device's engine does with the store: the time notification it arms after a
// recalculation, and its GetActiveEvents answer.
struct EngineAnswer {
    // The arguments and start of the one time notification armed after recalculation; both stay
    // unset when none is armed.
    std::optional<std::string> armedArguments;
    std::optional<ce::FileTime> armedStart;
    std::uint32_t nearestCount = 0;
    std::vector<std::pair<std::uint32_t, ce::FileTime>> events;
};

EngineAnswer askEngine(const TestDevice& device) {
    EngineAnswer answer;
    auto engine = ce::Library::load(device.root(), u"\\Program Files\\Orlavo\\Orlavo.dll");
    EXPECT_TRUE(engine);
    if (!engine) return answer;
    auto* calculate = engine->function<CalculateEventsFunction>(kCalculateEventsExport);
    auto* active = engine->function<GetActiveEventsFunction>(kGetActiveEventsExport);
    auto* release = engine->function<FreeActiveEventsFunction>(kFreeActiveEventsExport);
    EXPECT_TRUE(calculate && active && release);
    if (!calculate || !active || !release) return answer;

    // The active events are read, and the array handed back to the engine, before CalculateEvents
    // runs.
    std::uint32_t count = 0;
    EngineItem** events = nullptr;
    // The count and the array come back together; nearestCount goes straight into the answer.
    active(&count, &answer.nearestCount, &events);
    for (std::uint32_t i = 0; i < count; ++i) {
        answer.events.emplace_back(events[i]->uid, events[i]->nextOccurrence);
    }
    release(events);

    // The device's notifications are read only after the unload has waited for the worker, so the
    // armed notification is final; unreadable handles count as none.
    EXPECT_NE(calculate(), 0);
    engine->unload();  // waits for the worker: the recalculation has finished
    ce::Device handle = test::openDevice(device.root().root());
    for (const auto armed : ce::getUserNotificationHandles(handle).toOptional().value_or(
             std::vector<ce::NotificationHandle>{})) {
        const auto trigger = ce::getUserNotification(handle, armed);
        if (!trigger || trigger->type != ce::TriggerType::Time) continue;
        EXPECT_FALSE(answer.armedArguments) << "one time notification";
        answer.armedArguments = ce::toUtf8(trigger->arguments);
        answer.armedStart = ce::systemTimeToFileTime(trigger->start);
    }
    return answer;
}

TEST(ActiveAsTheEngine, OddStoresShowWhatTheEngineArms) {
    // Without an engine in the build there is nothing to compare against.
    if (!TestDevice::hasEngine()) GTEST_SKIP() << "no engine in this build";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint32_t> uids;  // the active set in firing order
        const char* ids;                  // the /ID= of the armed notification
    };
    // In both cases record 1 fires later and records 2 and 3 share the earlier time, giving the
    // firing order 2, 3, 1 and an armed notification that names both 2 and 3.
    const auto later = recordBytes(onceSms(1, "2009-05-02 08:00:00"));
    const auto first = onceSms(2, "2009-05-01 08:00:00");
    const auto also = recordBytes(onceSms(3, "2009-05-01 08:00:00"));
    // The first store has a magic the list readers refuse; the second gives record 2 an empty
    // action layer. Each store still holds all three records for the engine.
    const std::vector<Case> cases = {
        {"a magic the lists refuse",
         storeBytes(kStorageListMagic, {later, recordBytes(first), also}),
         {2, 3, 1},
         "2,3"},
        {"an action layer of length 0",
         storeBytes(kOrvListMagic, {later, recordBytes(first, true), also}),
         {2, 3, 1},
         "2,3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device for each case, so no notification armed in an earlier case is counted.
        TestDevice device{at(kNow)};
        writeBytes(device.storeFile(), c.bytes);

        // The JSON answer must match the engine field by field: uids in firing order, next
        // occurrences, nearest count, and nearest as the armed start.
        const auto shown = runCtl({"active", "--device", device.dir(), "--json"});
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        const json document = shown.json();
        const EngineAnswer engine = askEngine(device);

        std::vector<std::uint32_t> uids;
        std::vector<std::pair<std::uint32_t, ce::FileTime>> events;
        for (const auto& entry : document.at("events")) {
            uids.push_back(entry.at("uid"));
            events.emplace_back(entry.at("uid"), entry.at("next"));
        }
        EXPECT_EQ(uids, c.uids);
        EXPECT_EQ(events, engine.events);
        EXPECT_EQ(document.at("nearestCount"), engine.nearestCount);
        ASSERT_TRUE(engine.armedArguments);
        EXPECT_NE(engine.armedArguments->find(std::string("/ID=\"") + c.ids + "\""),
                  std::string::npos)
            << *engine.armedArguments;
        EXPECT_EQ(document.at("nearest"), engine.armedStart);

        // The readable form decodes each action from its block, and shows "?" for one that does
        // not decode.
        const auto table = runCtl({"active", "--device", device.dir()});
        ASSERT_EQ(table.exitCode, 0) << table.err;
        // At least one row decodes its action as an SMS.
        EXPECT_NE(table.out.find("SMS to"), std::string::npos) << table.out;
    }
}

// Reads a store file directly, with --at giving the time, so no device or engine is needed.
TEST(ActiveAsTheEngine, AnEmptyActionLayerReadsAsAQuestionMark) {
    TempFolder folder;
    const auto file = folder.path() / "storage.dat";
    writeBytes(file,
               storeBytes(kOrvListMagic, {recordBytes(onceSms(1, "2009-05-01 08:00:00"), true),
                                          recordBytes(onceSms(2, "2009-05-02 08:00:00"))}));
    const auto shown = runCtl({"active", "--store", file.string(), "--at", kNow});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // Finds the line that starts with the uid and a space, and returns it without its newline.
    const auto row = [&](const char* uid) {
        const auto start = shown.out.find(std::string("\n") + uid + " ");
        EXPECT_NE(start, std::string::npos) << shown.out;
        return shown.out.substr(start + 1, shown.out.find('\n', start + 1) - start - 1);
    };
    // Record 1's empty action layer shows as ? in its column, and record 2 after it still decodes,
    // so the bad layer does not end the table.
    EXPECT_NE(row("1").find("  ?  "), std::string::npos) << row("1");
    EXPECT_NE(row("2").find("SMS to"), std::string::npos) << row("2");
}

}  // namespace
}  // namespace orlavo::test
