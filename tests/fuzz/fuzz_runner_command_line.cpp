// The runner's GetData on arbitrary UTF-16 command lines, against a store of known events on a
// throw-away device: the way from "/T=", "/ID=", "/F=" and "/TEST=" to the events a pass performs.
//
// A scheduled pass must perform exactly the stored events whose identifiers are among the first
// 32 of "/ID=", in storage order and each once, with the time of "/T=". A test run may read and
// delete only the editor's test-run file (a name starting with "orv" right in the runner's
// folder): whatever "/F=" says, the store and every other file of the device stay.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/decimal_number.h"
#include "core/locked_store.h"
#include "core/orv_list.h"
#include "core/store_identity.h"
#include "fuzz_records.h"
#include "fuzz_scratch_device.h"
#include "fuzz_support.h"
#include "runner/get_data.h"
#include "runner/runner_state.h"

namespace orlavo {
namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kModuleFolder = u"\\Program Files\\Orlavo\\";

// Identifiers across the range "/ID=" can name, in a storage order that is not sorted.
constexpr std::uint32_t kStoredUids[] = {7, 1, 2147483648u, 3, 33, 4294967295u, 2147483647, 2};

// The device, its store and the files a test run must leave alone, made on first use.
class RunnerDevice {
  public:
    RunnerDevice() {
        const auto identity =
            StoreIdentity::at(device_.root(), u"\\Program Files\\Orlavo\\storage.dat");
        if (!identity) std::abort();
        store_.emplace(*identity, device_.device());

        ORVList list;
        for (const std::uint32_t uid : kStoredUids) {
            auto event = list.createItem();
            event->uid = uid;
            event->actionType = uid % 2 == 0 ? SEND_SMS : RESTART;
            event->phone = u"555" + std::u16string(1, static_cast<char16_t>(u'0' + uid % 10));
            event->smsText = u"text";
            if (list.append(std::move(event)) == nullptr) std::abort();
        }
        if (!store_->lockedSave(list)) std::abort();
        ORVList stored;
        if (!store_->lockedLoad(stored)) std::abort();
        for (const ORVItem& event : stored) stored_.push_back(event);

        const fs::path fsDir = device_.root().fsDir();
        fs::create_directories(fsDir / "Windows");
        fs::create_directories(fsDir / "Program Files" / "Orlavo" / "orvsub");
        keep_ = {store_->store().hostPath(), fsDir / "Windows" / "orvkeep.tmp",
                 fsDir / "Program Files" / "Orlavo" / "orvsub" / "orv2.tmp",
                 fsDir / "Program Files" / "orv3.tmp", device_.root().root() / "orvroot.tmp"};
        for (const auto& file : keep_) {
            if (!fs::exists(file)) fuzz::writeWholeFile(file, std::vector<std::uint8_t>(24, 0));
        }
    }

    const fuzz::ScratchDevice& device() const { return device_; }
    const LockedStore& store() const { return *store_; }
    const std::vector<ORVItem>& stored() const { return stored_; }
    const std::vector<fs::path>& keep() const { return keep_; }

  private:
    fuzz::ScratchDevice device_;
    std::optional<LockedStore> store_;
    std::vector<ORVItem> stored_;
    std::vector<fs::path> keep_;
};

std::u16string valueOf(std::u16string_view line, std::u16string_view key) {
    auto found = findCommandLineValue(line, key, kCommandLineValueCapacity);
    return found ? std::move(found->value) : std::u16string();
}

void checkScheduled(const RunnerDevice& device, std::u16string_view line, bool performs,
                    const runner::RunnerState& state, const std::vector<ORVItem>& due) {
    const auto ids = parseIdentifierList(valueOf(line, u"/ID="));
    const std::int64_t time = parseDecimalInt64(valueOf(line, u"/T="));
    const ce::SystemTime eventTime =
        time >= 0 ? ce::fileTimeToSystemTime(static_cast<ce::FileTime>(time)) : ce::SystemTime{};
    FUZZ_CHECK(state.eventTime == eventTime);

    std::vector<const ORVItem*> expected;
    for (const ORVItem& event : device.stored()) {
        if (std::find(ids.begin(), ids.end(), event.uid) != ids.end()) expected.push_back(&event);
    }
    FUZZ_CHECK(performs == !expected.empty());
    FUZZ_CHECK(due.size() == expected.size());
    for (std::size_t i = 0; i < due.size(); ++i) {
        FUZZ_CHECK(fuzz::sameRecord(due[i], *expected[i]));
        FUZZ_CHECK(due[i].firedTime == eventTime);
    }
}

}  // namespace
}  // namespace orlavo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlavo;
    static const RunnerDevice device;
    const std::u16string line = fuzz::utf16Units({data, size});
    // A test-run file the command line may name.
    const auto testRunFile = device.device().productFile("orv1.tmp");
    fuzz::writeWholeFile(testRunFile, std::vector<std::uint8_t>(16, 0));

    runner::RunnerState state;
    state.device = &device.device().device();
    state.moduleFolder = kModuleFolder;
    std::vector<ORVItem> due;
    const bool performs = runner::getData(state, line, &device.store(), due);

    for (const auto& file : device.keep()) FUZZ_CHECK(std::filesystem::exists(file));
    FUZZ_CHECK(state.testRun == !valueOf(line, u"/TEST=").empty());
    if (state.testRun) {
        // The file holds a time and no record: nothing to perform.
        FUZZ_CHECK(!performs && due.empty());
    } else {
        FUZZ_CHECK(std::filesystem::exists(testRunFile));
        checkScheduled(device, line, performs, state, due);
    }
    return 0;
}
