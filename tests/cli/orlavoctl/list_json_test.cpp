// list --json goes through a store's records one at a time instead of loading them as a list. On
// every kind of store it must print, warn and exit exactly as a print of the loaded list does.
#include <gtest/gtest.h>

#include <optional>

#include "cli/record_json.h"
#include "cli/store_check.h"
#include "cli/store_source.h"
#include "cli_test_support.h"
#include "core/byte_io.h"
#include "core/locked_store.h"
#include "core/orv_list.h"
#include "core/store_format.h"
#include "tests/support/open_device.h"

namespace orlavo::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes recordBytes(const ORVItem& event) {
    MemoryWriter out;
    EXPECT_TRUE(event.write(out));
    return out.take();
}

Bytes storeBytes(const std::vector<ORVItem>& records,
                 std::uint16_t formatVersion = kFormatVersion) {
    MemoryWriter out;
    EXPECT_TRUE(out.writeLe(kOrvListMagic) && out.writeLe(formatVersion) &&
                out.writeLe(kOrvListStoreVersion));
    Bytes bytes = out.take();
    for (const ORVItem& r : records) {
        const Bytes own = recordBytes(r);
        bytes.insert(bytes.end(), own.begin(), own.end());
    }
    return bytes;
}

// Records with every kind of field: strings absent, empty and beyond ASCII, the blocks of the
// repeating types, times that are "none".
std::vector<ORVItem> variedRecords() {
    ORVItem sms = record(7);
    sms.eventTime = at("2009-04-28 09:00:00");
    sms.actionType = SEND_SMS;
    sms.phone = u"+4915550100;\"Ann\" <555>";
    sms.smsText = u"Grüße";
    ORVItem monthly = record(3);
    monthly.occurrenceType = kMonthly;
    monthly.eventTime = at("2009-04-01 09:00:00");
    monthly.monthlyType = kByWeekday;
    monthly.weekOrdinal = 3;
    monthly.weekDay = 2;
    monthly.actionType = SWITCH_VOLUME;
    monthly.volumeLevels = 0x0405;
    ORVItem program = record(12);
    program.occurrenceType = kEveryNDays;
    program.eventTime = at("2009-04-10 09:15:30");
    program.repeatDays = 3;
    program.startDate = at("2009-04-10 00:00:00");
    program.actionType = RUN_PROGRAM;
    program.program = u"\\Windows\\app.exe";
    program.parameters = u"";
    ORVItem never = record(4);
    never.eventTime = ce::kNoTime;
    never.snoozeTime = at("2009-04-29 12:00:00");
    never.actionType = SWITCH_BT;
    never.actionParam = 2;
    return {sms, monthly, program, never};
}

// Once events only: their bytes are the same in the older format, which has no repeat block.
std::vector<ORVItem> onceRecords() {
    std::vector<ORVItem> records;
    for (std::uint32_t uid : {5u, 2u, 9u}) {
        ORVItem event = record(uid);
        event.eventTime = at("2009-05-01 08:00:00");
        event.actionType = uid == 2 ? SWITCH_WIFI : RESTART;
        event.actionParam = uid == 2 ? 1 : 0;
        records.push_back(event);
    }
    return records;
}

// Without a uid, which a loaded list gives them from the records before: the first and the third.
std::vector<ORVItem> withoutUids() {
    auto records = variedRecords();
    records[0].uid = 0;
    records[2].uid = 0;
    return records;
}

Bytes cut(Bytes bytes, std::size_t by) {
    bytes.resize(bytes.size() - by);
    return bytes;
}

Bytes withTail(Bytes bytes, std::initializer_list<std::uint8_t> tail) {
    bytes.insert(bytes.end(), tail);
    return bytes;
}

std::string jsonOf(const ORVList& list) {
    cli::Json array = cli::Json::array();
    for (const ORVItem& event : list) array.push_back(cli::recordJson(event));
    return array.dump(2) + "\n";
}

// What printing the loaded list gives: the store loaded whole (a device's by its locked load, which
// converts the older format), its failure or the warning of what it left out, then the array.
CtlResult loadedListResult(const std::filesystem::path& file, const TestDevice* device) {
    ORVList list;
    std::optional<StoreRead> read;
    std::string error;
    if (device != nullptr) {
        ce::Device opened = openDevice(device->dir());
        const auto identity = cli::deviceStore(opened.root(), error);
        EXPECT_TRUE(identity) << error;
        if (!identity) return {};
        read = cli::loadHeldStore(LockedStore(*identity, opened), list, error);
    } else {
        list.setPath(file);
        auto loaded = list.load();
        if (loaded) read = *loaded;
        if (!loaded) error = loaded.error().message();
    }
    if (!read) return {1, "", "orlavoctl: " + error + "\n"};
    const auto unread = cli::unreadMessage(file, *read, "% are left out");
    return {0, jsonOf(list), unread ? "orlavoctl: warning: " + *unread + "\n" : ""};
}

TEST(ListJson, PrintsWarnsAndFailsAsThePrintOfTheLoadedList) {
    const Bytes varied = storeBytes(variedRecords());
    const Bytes oldFormat = storeBytes(onceRecords(), kOldFormatVersion);
    Bytes otherMagic = varied;
    otherMagic[0] = 0x02;
    Bytes otherStoreVersion = varied;
    otherStoreVersion[6] = 0x01;
    struct Case {
        const char* name;
        std::optional<Bytes> bytes;  // nullopt: no store file
        bool folder = false;         // a folder in the store file's place
    };
    const std::vector<Case> cases = {
        {"records of every kind", varied},
        {"the header alone", storeBytes({})},
        {"no store file", std::nullopt},
        {"a folder in its place", std::nullopt, true},
        {"records without a uid", storeBytes(withoutUids())},
        {"a record cut at the tail", cut(varied, 3)},
        {"a record cut after records without a uid", cut(storeBytes(withoutUids()), 20)},
        {"bytes that are no record", withTail(varied, {1, 2, 3})},
        {"the older format", oldFormat},
        {"a cut older format", cut(oldFormat, 5)},
        {"another magic", otherMagic},
        {"another store version", otherStoreVersion},
        {"a short header", Bytes(varied.begin(), varied.begin() + 5)},
        {"an empty file", Bytes{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDevice device;
        const std::filesystem::path file = device.storeFile();
        if (c.bytes) writeBytes(file, *c.bytes);
        if (c.folder) std::filesystem::create_directory(file);

        // Twice each: a device's store of the older format is converted by the first reading.
        for (const bool onDevice : {false, true, true}) {
            SCOPED_TRACE(onDevice ? "--device" : "--store");
            const auto listed = runCtl(
                onDevice ? std::vector<std::string>{"list", "--json", "--device", device.dir()}
                         : std::vector<std::string>{"list", "--json", "--store", file.string()});
            const auto expected = loadedListResult(file, onDevice ? &device : nullptr);
            EXPECT_EQ(listed.exitCode, expected.exitCode);
            EXPECT_EQ(listed.out, expected.out);
            EXPECT_EQ(listed.err, expected.err);
        }
    }
}

}  // namespace
}  // namespace orlavo::test
