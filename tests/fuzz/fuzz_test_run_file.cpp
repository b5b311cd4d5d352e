// The editor's test-run file on arbitrary bytes, read the way the runner's test run reads it:
// GetData with "/F=" naming the file in the runner's folder and "/TEST=\"1\"".
//
// Besides not crashing, the runner must perform exactly the records the file holds: the events in
// file order up to the first record that cannot be read, each carrying the file's event time, and
// the file is gone afterwards whatever it held.
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/byte_io.h"
#include "core/orv_item.h"
#include "fuzz_records.h"
#include "fuzz_scratch_device.h"
#include "fuzz_support.h"
#include "runner/get_data.h"
#include "runner/runner_state.h"

namespace orlavo {
namespace {

constexpr char16_t kCommandLine[] = u"/F=\"\\Program Files\\Orlavo\\orv1F.tmp\" /TEST=\"1\" ";

struct Expected {
    ce::SystemTime eventTime{};
    std::vector<ORVItem> events;
};

// The file's layout read in memory: the time when all 16 bytes are there, then the records.
Expected readInMemory(std::span<const std::uint8_t> bytes) {
    Expected expected;
    MemoryReader in(bytes);
    ce::SystemTime time;
    if (in.readLe(time.year) && in.readLe(time.month) && in.readLe(time.dayOfWeek) &&
        in.readLe(time.day) && in.readLe(time.hour) && in.readLe(time.minute) &&
        in.readLe(time.second) && in.readLe(time.milliseconds)) {
        expected.eventTime = time;
    }
    MemoryReader records(bytes.subspan(std::min<std::size_t>(bytes.size(), 16)));
    for (;;) {
        ORVItem event;
        if (!event.read(records)) break;
        expected.events.push_back(std::move(event));
    }
    return expected;
}

}  // namespace
}  // namespace orlavo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlavo;
    const std::span<const std::uint8_t> bytes(data, size);
    static fuzz::ScratchDevice device;
    const auto file = device.productFile("orv1F.tmp");
    fuzz::writeWholeFile(file, bytes);

    runner::RunnerState state;
    state.device = &device.device();
    state.moduleFolder = u"\\Program Files\\Orlavo\\";
    std::vector<ORVItem> due;
    const bool performs = runner::getData(state, kCommandLine, nullptr, due);

    std::error_code ignored;
    FUZZ_CHECK(!std::filesystem::exists(file, ignored));
    FUZZ_CHECK(state.testRun);
    FUZZ_CHECK(performs == !due.empty());

    const Expected expected = readInMemory(bytes);
    FUZZ_CHECK(state.eventTime == expected.eventTime);
    FUZZ_CHECK(due.size() == expected.events.size());
    for (std::size_t i = 0; i < due.size(); ++i) {
        FUZZ_CHECK(fuzz::sameRecord(due[i], expected.events[i]));
        FUZZ_CHECK(due[i].firedTime == expected.eventTime);
        // Offsets count from the start of the file, time included.
        FUZZ_CHECK(fuzz::runStateMatches(due[i], bytes));
    }
    return 0;
}
