// Bad input to the runner OrlavoUtil.exe on a device with the product installed: command lines,
// test-run files, damaged stores and hostile event fields. The runner shows and logs nothing and
// always ends with 0; it performs exactly what its Parts select (often nothing), never reads or
// deletes a file that is not an editor's test-run file, and leaves the store's bytes as they were
// (a performed event's write-back writes back the run state it read).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "core/byte_io.h"
#include "core/orv_list.h"
#include "core/store_format.h"
#include "platform/store/registry.h"
#include "platform/base/text.h"
#include "reliability_device.h"
#include "shared_store.h"

namespace orlavo::reliability {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::u16string_view kRecorder = u"\\Windows\\recorder.exe";

Bytes recordBytes(const ORVItem& record) {
    MemoryWriter out;
    EXPECT_TRUE(record.write(out));
    return out.take();
}

Bytes storeBytesOf(const std::vector<ORVItem>& records) {
    ORVList list;
    fillList(list, records);
    return list.serialize().value_or(Bytes{});
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes header(std::uint16_t magic, std::uint16_t version, std::uint32_t storeVersion) {
    MemoryWriter out;
    EXPECT_TRUE(out.writeLe(magic) && out.writeLe(version) && out.writeLe(storeVersion));
    return out.take();
}

Bytes randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// The runner's output less the lines its messaging code writes to the platform's debug output for
// each failed messaging call (as its Part asks); nothing else may come out.
std::string withoutMessagingTrace(const std::string& output) {
    std::string rest;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        end = end == std::string::npos ? output.size() : end + 1;
        const std::string line = output.substr(start, end - start);
        if (line.rfind("CEMAPI: FAILED(", 0) != 0) rest += line;
        start = end;
    }
    return rest;
}

class RunnerBadInput : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::copy_file(RECORDER, device.host(u"\\Windows") / "recorder.exe");
        tomorrow = device.now() + ce::kTicksPerDay;
        baseline = {recorderEvent(1, u"one"), recorderEvent(2, u"two")};
    }

    ORVItem recorderEvent(std::uint32_t uid, std::u16string parameters) const {
        return programEvent(uid, tomorrow, std::u16string(kRecorder), std::move(parameters));
    }

    // "{now}", "{stale}" (61 s ago) and "{year}" (a year ahead) as FILETIME numbers.
    std::string expand(std::string line) const {
        const ce::FileTime now = device.now();
        const std::pair<std::string, ce::FileTime> marks[] = {
            {"{now}", now},
            {"{stale}", now - 61 * ce::kTicksPerSecond},
            {"{year}", now + 365 * ce::kTicksPerDay}};
        for (const auto& [mark, value] : marks) {
            for (auto at = line.find(mark); at != std::string::npos; at = line.find(mark)) {
                line.replace(at, mark.size(), std::to_string(value));
            }
        }
        return line;
    }

    std::set<std::string> productFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(device.host(kProductFolder))) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Runs the runner with that command line (raw bytes) and checks what every bad input must
    // give: exit code 0, no output, the store's bytes unchanged. Returns the parameters of the
    // recorder's starts (the events performed), in order.
    std::vector<std::string> runQuietly(const std::string& commandLine) {
        const Bytes storeBefore = device.storeBytes();
        const std::size_t logBefore = device.log().size();
        std::vector<std::string> args = {device.host(kRunnerDevicePath).string()};
        if (!commandLine.empty()) args.push_back(commandLine);
        const auto result = device.run(args);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(withoutMessagingTrace(result.err), "");
        EXPECT_EQ(device.storeBytes(), storeBefore);

        std::vector<std::string> performed;
        otherPrograms.clear();
        const auto log = device.log();
        for (std::size_t i = logBefore; i < log.size(); ++i) {
            if (log[i].kind != "program") continue;
            const std::string path = log[i].fields.value("path", "");
            if (path == ce::toUtf8(kRecorder)) {
                performed.push_back(log[i].fields.value("arguments", ""));
            } else if (path != "\\Windows\\tmail.exe") {
                otherPrograms.push_back(path);
            }
        }
        return performed;
    }

    ReliabilityDevice device{DeviceSetup::kInstalled};
    ce::FileTime tomorrow = 0;
    std::vector<ORVItem> baseline;
    // The programs other than the recorder and the mail program that the last run started.
    std::vector<std::string> otherPrograms;
};

using Performed = std::vector<std::string>;

TEST_F(RunnerBadInput, CommandLinesSelectOnlyWhatTheLookupFinds) {
    device.saveStore(baseline);
    std::string manyIds;  // 32 identifiers that are not in the store, then 1
    for (int id = 3; id <= 34; ++id) manyIds += std::to_string(id) + ",";
    struct Case {
        std::string line;
        Performed performed;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"TIMECHANGE", {}},
        {"timechange", {}},
        {"some words", {}},
        {"/T=abc /ID=xyz", {}},
        {"/T=\"{now}\" /ID=\"1,1,1\"", {"one"}},
        {"/T=\"{now}\" /ID=\"2,1\"", {"one", "two"}},
        {"/ID=\"1\" /T=\"{now}\"", {"one"}},
        {"/T=\"{now}\" /ID=\"+1,-2,0,99999999999999999999\"", {"one"}},
        {"/T=\"{now}\"/ID=\"1\"", {}},
        {"X/T=\"{now}\" X/ID=\"1\"", {}},
        {"/T=\"{stale}\" /ID=\"1\"", {}},
        {"/T=\"-5\" /ID=\"1\"", {}},
        {"/T=\"99999999999999999999999\" /ID=\"1\"", {}},
        {"/ID=\"1\"", {}},
        // An occurrence far ahead is not waited for (Part: 30 s or more ahead is performed).
        {"/T=\"{year}\" /ID=\"2\"", {"two"}},
        {"/T=\"{now}\" /ID=\"" + manyIds + "1\"", {}},
        {std::string(100'000, 'x') + " /T=\"{now}\" /ID=\"1\"", {}},
        {"/T=\"{now}\" /ID=\"1" + std::string(100'000, ','), {"one"}},
        {"/T=\"{now} /ID=\"1", {"one"}},
        {"\xff\xfe/T=\"{now}\" /ID=\"1\"", {}},
        {"/TEST=\"1\"", {}},
        {"/F= /TEST=\"1\"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 80));
        EXPECT_EQ(runQuietly(expand(c.line)), c.performed);
    }
}

// The editor's test-run file lies in the runner's folder and is named "orv...": only such a file
// is read and then deleted; any other "/F=" path is left alone (the store above all).
TEST_F(RunnerBadInput, TestRunFilesOutsideTheProductOrDamagedAreHandledSafely) {
    device.saveStore(baseline);
    const Bytes zeros(16, 0);
    const Bytes tested = concat(zeros, recordBytes(recorderEvent(7, u"tested")));
    struct Case {
        std::u16string file;  // written before the run (when `bytes` is set)
        std::optional<Bytes> bytes;
        std::string line;
        Performed performed;
        bool remains;  // the file is there after the run
    };
    const std::vector<Case> cases = {
        {u"\\Windows\\orvx.tmp", tested, "/F=\"\\Windows\\orvx.tmp\" /TEST=\"1\"", {}, true},
        {u"\\Windows\\orvx.tmp",
         tested,
         "/F=\"\\Program Files\\Orlavo\\..\\..\\Windows\\orvx.tmp\" /TEST=\"1\"",
         {},
         true},
        {u"\\Program Files\\Orlavo\\storage.dat",
         std::nullopt,
         "/F=\"\\Program Files\\Orlavo\\storage.dat\" /TEST=\"1\"",
         {},
         true},
        {u"\\Program Files\\Orlavo\\test.tmp",
         tested,
         "/F=\"\\Program Files\\Orlavo\\test.tmp\" /TEST=\"1\"",
         {},
         true},
        {u"\\Program Files\\Orlavo\\orv1.tmp",
         tested,
         "/F=\"Program Files\\Orlavo\\orv1.tmp\" /TEST=\"1\"",
         {},
         true},
        {u"\\Program Files\\Orlavo\\orv9.tmp",
         std::nullopt,
         "/F=\"\\Program Files\\Orlavo\\orv9.tmp\" /TEST=\"1\"",
         {},
         false},
        {u"\\Program Files\\Orlavo\\orv1.tmp",
         Bytes{1, 2, 3},
         "/F=\"\\Program Files\\Orlavo\\orv1.tmp\" /TEST=\"1\"",
         {},
         false},
        {u"\\Program Files\\Orlavo\\orv1.tmp",
         zeros,
         "/F=\"\\Program Files\\Orlavo\\orv1.tmp\" /TEST=\"1\"",
         {},
         false},
        {u"\\Program Files\\Orlavo\\orv1.tmp",
         Bytes(tested.begin(), tested.end() - 5),
         "/F=\"\\Program Files\\Orlavo\\orv1.tmp\" /TEST=\"1\"",
         {},
         false},
        {u"\\Program Files\\Orlavo\\orv1.tmp",
         concat(zeros, randomBytes(4096, 5)),
         "/F=\"\\Program Files\\Orlavo\\orv1.tmp\" /TEST=\"1\"",
         {},
         false},
        {u"\\Program Files\\Orlavo\\ORV2.TMP",
         concat(tested, randomBytes(64, 6)),
         "/F=\"\\program files\\orlavo\\orv2.tmp\" /TEST=\"yes\"",
         {"tested"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.bytes) device.writeFile(c.file, *c.bytes);
        EXPECT_EQ(runQuietly(expand(c.line)), c.performed);
        EXPECT_EQ(std::filesystem::exists(device.host(c.file)), c.remains);
        if (c.bytes && c.remains) std::filesystem::remove(device.host(c.file));
    }
    ASSERT_EQ(device.storeBytes(), storeBytesOf(baseline));
}

// A store damaged in any way: the runner performs what a load reads before the damage and
// changes not one byte of it.
TEST_F(RunnerBadInput, DamagedStoresArePerformedUpToTheDamageAndNeverRewritten) {
    const Bytes good = storeBytesOf(baseline);
    const Bytes firstOnly = storeBytesOf({baseline[0]});
    // 0x0103 with its last record cut: the conversion reads all or nothing, and fails.
    Bytes oldFormat(good.begin(), good.end() - 7);
    oldFormat[2] = 0x03;
    Bytes hugeLength = good;
    // The first record's actionLength (after fields 1 to 9 of a once event) claims 0xFFFF bytes.
    hugeLength[kHeaderSize + kScheduleFieldsSize] = 0xFF;
    hugeLength[kHeaderSize + kScheduleFieldsSize + 1] = 0xFF;
    struct Case {
        const char* name;
        std::optional<Bytes> bytes;  // nullopt: no store file at all
        Performed performed;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, {}},
        {"empty", Bytes{}, {}},
        {"three bytes", Bytes{0x01, 0xDE, 0x04}, {}},
        {"header only", header(kOrvListMagic, kFormatVersion, kOrvListStoreVersion), {}},
        {"wrong magic",
         concat(header(0xBEEF, kFormatVersion, 2), Bytes(good.begin() + 8, good.end())),
         {}},
        {"newer format",
         concat(header(kOrvListMagic, 0x0105, 2), Bytes(good.begin() + 8, good.end())),
         {}},
        {"foreign store version",
         concat(header(kOrvListMagic, kFormatVersion, 0x00010002),
                Bytes(good.begin() + 8, good.end())),
         {}},
        {"old format that does not convert", oldFormat, {}},
        {"second record cut", Bytes(good.begin(), good.end() - 7), {"one"}},
        {"garbage after the records", concat(good, randomBytes(300, 1)), {"one", "two"}},
        {"first record's length past the end", hugeLength, {}},
        {"random bytes after a good header",
         concat(Bytes(good.begin(), good.begin() + 8), randomBytes(1 << 20, 2)),
         {}},
        {"first record only", firstOnly, {"one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(device.host(kStoreDevicePath));
        if (c.bytes) device.writeFile(kStoreDevicePath, *c.bytes);
        EXPECT_EQ(runQuietly(expand("/T=\"{now}\" /ID=\"1,2\"")), c.performed);
        EXPECT_EQ(std::filesystem::exists(device.host(kStoreDevicePath)), c.bytes.has_value());
    }

    // A folder where the store should be stays a folder.
    std::filesystem::remove(device.host(kStoreDevicePath));
    std::filesystem::create_directory(device.host(kStoreDevicePath));
    EXPECT_EQ(runQuietly(expand("/T=\"{now}\" /ID=\"1,2\"")), Performed{});
    EXPECT_TRUE(std::filesystem::is_directory(device.host(kStoreDevicePath)));
}

// Hostile field values of stored events, among them the recipients list that the SMS sending
// splits: whatever they hold, the runner ends quietly, sends only numbers of at most 63
// characters, and starts no program outside the device.
TEST_F(RunnerBadInput, HostileEventFieldsArePerformedWithinTheirLimits) {
    ORVItem sms;
    sms.uid = 1;
    sms.eventTime = tomorrow;
    sms.actionType = SEND_SMS;
    sms.smsText = u"hostile";
    const std::u16string longNumber(500, u'7');
    const std::u16string recipientLists[] = {
        std::u16string(200, u';'),
        u"<<<<<>>>>>;\"x\" <;<;>;\"unterminated <+49170",
        longNumber + u";\"Long\" <" + longNumber + u">",
        u"\"\x01\x02\" <+49\x7f\x1b[31m>;+49 (170) 12-34",
        std::u16string(3000, u'<'),
        u"",
    };
    ORVItem escape = recorderEvent(1, u"escape");
    ORVItem folder = recorderEvent(1, u"folder");
    ORVItem longParameters = recorderEvent(1, std::u16string(10'000, u'p'));
    ORVItem unknownAction = recorderEvent(1, u"unknown");
    unknownAction.actionType = 200;
    ORVItem forward;
    forward.uid = 1;
    forward.eventTime = tomorrow;
    forward.actionType = CALL_FORWARD;
    forward.actionParam = 1;
    forward.phone = std::u16string(2000, u'9');
    ORVItem loud;
    loud.uid = 1;
    loud.eventTime = tomorrow;
    loud.actionType = SWITCH_VOLUME;
    loud.volumeMode = 77;
    loud.volumeLevels = 0xFFFF;
    ORVItem bluetooth = forward;
    bluetooth.actionType = SWITCH_BT;
    bluetooth.actionParam = 9;

    std::size_t messages = 0;
    for (const std::uint32_t method : {0u, 2u}) {
        ASSERT_TRUE(ce::Registry::open(device.root())
                        ->setDword(ce::RegRoot::CurrentUser, u"Software\\Mirelant\\Orlavo",
                                   u"SMS Method", method));
        for (const std::u16string& recipients : recipientLists) {
            SCOPED_TRACE("SMS Method " + std::to_string(method) + ", recipients " +
                         ce::toUtf8(recipients.substr(0, 40)));
            sms.phone = recipients;
            device.saveStore({sms});
            const std::size_t logBefore = device.log().size();
            EXPECT_EQ(runQuietly(expand("/T=\"{now}\" /ID=\"1\"")), Performed{});
            const auto log = device.log();
            for (std::size_t i = logBefore; i < log.size(); ++i) {
                if (log[i].kind != "sms") continue;
                ++messages;
                // One number (SMS API) or the message's recipients joined by ";".
                const std::u16string to = ce::toUtf16(log[i].fields.value("to", ""));
                for (std::size_t start = 0; start <= to.size();) {
                    const std::size_t end = std::min(to.find(u';', start), to.size());
                    EXPECT_LE(end - start, 63u) << ce::toUtf8(to);
                    start = end + 1;
                }
            }
        }
    }

    EXPECT_GT(messages, 0u);

    struct Case {
        const char* name;
        ORVItem event;
        std::u16string program;  // set on the event when not empty
        Performed performed;
    };
    const std::vector<Case> cases = {
        {"a program outside the device", escape, u"\\..\\..\\..\\bin\\true", {}},
        {"a relative program", escape, u"..\\recorder.exe", {}},
        {"a folder as the program", folder, u"\\Windows", {}},
        {"10,000 characters of parameters", longParameters, u"", {std::string(10'000, 'p')}},
        {"an unknown action code", unknownAction, u"", {}},
        {"a 2,000-digit forwarding number", forward, u"", {}},
        {"volume mode 77 with levels 255", loud, u"", {}},
        {"Bluetooth mode 9", bluetooth, u"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ORVItem event = c.event;
        if (!c.program.empty()) event.program = c.program;
        device.saveStore({event});
        EXPECT_EQ(runQuietly(expand("/T=\"{now}\" /ID=\"1\"")), c.performed);
        EXPECT_EQ(otherPrograms, std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace orlavo::reliability
