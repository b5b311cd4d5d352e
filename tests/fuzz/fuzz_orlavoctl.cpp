// orlavoctl's option grammar for a new event and its time values, on arbitrary arguments (one per
// line of the input), as `orlavoctl add` parses and checks them. Each parsed command line is
// applied at three device clocks: an ordinary day and the last half minute of two years.
//
// Besides not crashing or hanging: a command line is either refused with a message or makes an
// event the editor could have made (codes and values in their ranges, the time to the minute),
// which the store can hold and read back unchanged; a program to run is a file inside the device.
// Every time value the options accept is the canonical text of the time it stands for.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/action_options.h"
#include "cli/schedule_options.h"
#include "cli/time_text.h"
#include "core/action_table.h"
#include "core/byte_io.h"
#include "core/orv_list.h"
#include "fuzz_records.h"
#include "fuzz_scratch_device.h"
#include "fuzz_support.h"
#include "platform/files/device_path.h"
#include "platform/store/clock.h"

namespace orlavo {
namespace {

std::vector<std::string> argumentsOf(std::string_view input) {
    std::vector<std::string> args;
    while (!input.empty()) {
        const auto end = input.find('\n');
        args.emplace_back(input.substr(0, end));
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    return args;
}

void checkTimeTexts(const std::string& arg) {
    if (const auto time = cli::parseTime(arg)) FUZZ_CHECK(ce::formatDeviceTime(*time) == arg);
    if (const auto date = cli::parseDate(arg)) {
        FUZZ_CHECK(*date % ce::kTicksPerDay == 0);
        FUZZ_CHECK(cli::formatDate(*date) == arg);
    }
    if (const auto clock = cli::parseClock(arg)) {
        FUZZ_CHECK(*clock < ce::kTicksPerDay);
        FUZZ_CHECK(cli::formatClock(*clock) == arg);
    }
}

bool isSingleBit(std::uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

void checkSchedule(const ORVItem& e, ce::FileTime now) {
    FUZZ_CHECK(e.eventTime % ce::kTicksPerMinute == 0);
    FUZZ_CHECK(ce::fileTimeToSystemTime(e.eventTime).year <= 30827);
    switch (e.occurrenceType) {
        case kOnce:
            FUZZ_CHECK(e.weekDays == 0);
            break;
        case kNext24Hours:
            // Within the next day from the current minute.
            FUZZ_CHECK(e.eventTime > now - now % ce::kTicksPerMinute);
            FUZZ_CHECK(e.eventTime <= now + ce::kTicksPerDay);
            FUZZ_CHECK(e.weekDays == 0);
            break;
        case kEveryNDays:
            FUZZ_CHECK(e.repeatDays >= 1 && e.repeatDays <= 31 && e.weekDays == 127);
            FUZZ_CHECK(e.startDate % ce::kTicksPerMinute == 0);
            break;
        case kWeekly:
            FUZZ_CHECK(e.repeatWeeks >= 1 && e.repeatWeeks <= 10);
            FUZZ_CHECK(e.weekDays != 0 && e.weekDays <= 127);
            FUZZ_CHECK(e.startDate % ce::kTicksPerMinute == 0);
            break;
        case kMonthly:
            FUZZ_CHECK(e.months != 0 && e.months <= 4095 && e.weekDays == 0);
            switch (e.monthlyType) {
                case kByDay:
                    FUZZ_CHECK(e.monthlyDay >= -3 && e.monthlyDay <= 31);
                    break;
                case kByWeekday:
                    FUZZ_CHECK(e.weekOrdinal >= 0 && e.weekOrdinal <= 4);
                    FUZZ_CHECK(isSingleBit(e.weekDay) && e.weekDay <= 64);
                    break;
                case kByWorkday:
                    FUZZ_CHECK((e.monthlyDay >= 1 && e.monthlyDay <= 23) || e.monthlyDay == 24);
                    break;
                case kByWeekendDay:
                    FUZZ_CHECK((e.monthlyDay >= 1 && e.monthlyDay <= 10) || e.monthlyDay == 24);
                    break;
                default:
                    FUZZ_CHECK(false);
            }
            break;
        case kYearly:
            FUZZ_CHECK(e.weekDays == 0);
            break;
        default:
            FUZZ_CHECK(false);
    }
}

void checkAction(const ORVItem& e, const fuzz::ScratchDevice& device) {
    FUZZ_CHECK(e.enabled <= 1);
    // Every action but power off can be added, each with values its fields take.
    FUZZ_CHECK(actionCodeInfo(e.actionType).assigned && e.actionType != POWER_OFF);
    FUZZ_CHECK(storedValuesKnown(e));
    // Kept for a later switch to "no reply" even where the file does not hold it.
    FUZZ_CHECK(e.cfNoReplyDelay < std::size(kNoReplyDelayWords));
    switch (e.actionType) {
        case CALL_FORWARD:
            FUZZ_CHECK(e.actionParam == 0 || (e.phone && !e.phone->empty()));
            break;
        case SEND_SMS:
            FUZZ_CHECK(e.phone && !e.phone->empty() && e.smsText && !e.smsText->empty());
            FUZZ_CHECK(e.smsConfirm <= 1);
            break;
        case SWITCH_VOLUME:
            FUZZ_CHECK((e.volumeLevels & 0xFF) <= 5 && (e.volumeLevels >> 8) <= 5);
            break;
        case RUN_PROGRAM: {
            FUZZ_CHECK(e.program && e.parameters);
            // The program is a file of the device: its host file lies inside the device's fs/.
            const auto host = ce::toHostPath(device.root(), *e.program);
            FUZZ_CHECK(host.has_value());
            std::error_code ec;
            const auto file = std::filesystem::canonical(*host, ec);
            const auto fs = std::filesystem::canonical(device.root().fsDir(), ec);
            FUZZ_CHECK(!ec);
            const auto [fsEnd, fileIt] =
                std::mismatch(fs.begin(), fs.end(), file.begin(), file.end());
            FUZZ_CHECK(fsEnd == fs.end());
            break;
        }
        default:
            break;
    }
}

// The event as `orlavoctl add` makes it at that clock; checked when the options make one.
void checkEvent(const cli::ScheduleOptions& schedule, const cli::ActionOptions& action,
                ce::FileTime now, const fuzz::ScratchDevice& device) {
    device.device().clock().setFake(now);
    ORVList list;
    list.setDevice(&device.device());
    auto event = list.createItem();
    std::string error;
    const bool made = cli::applySchedule(schedule, now, *event, error) &&
                      cli::applyAction(action, device.root(), *event, error);
    FUZZ_CHECK(made == error.empty());
    if (!made) return;

    checkSchedule(*event, now);
    checkAction(*event, device);
    const ORVItem* added = list.append(std::move(event));
    FUZZ_CHECK(added != nullptr);
    const auto bytes = list.serialize();
    FUZZ_CHECK(bytes.has_value());
    ORVList again;
    MemoryReader in(*bytes);
    FUZZ_CHECK(again.load(in) && again.count() == 1);
    FUZZ_CHECK(fuzz::sameRecord(*again.head(), fuzz::asStored(*added)));
}

// A device with a few programs and folders for --run to name.
const fuzz::ScratchDevice& deviceWithPrograms() {
    static const fuzz::ScratchDevice device;
    static const bool filled = [] {
        std::filesystem::create_directories(device.root().fsDir() / "Windows" / "Start Menu");
        fuzz::writeWholeFile(device.root().fsDir() / "Windows" / "calc.exe", {});
        fuzz::writeWholeFile(device.productFile("OrlavoUtil.exe"), {});
        return true;
    }();
    (void)filled;
    return device;
}

}  // namespace
}  // namespace orlavo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlavo;
    const std::vector<std::string> args = argumentsOf(fuzz::asChars({data, size}));
    for (const auto& arg : args) checkTimeTexts(arg);

    CLI::App app{"add", "orlavoctl"};
    cli::ScheduleOptions schedule;
    cli::ActionOptions action;
    cli::addScheduleOptions(app, schedule);
    cli::addActionOptions(app, action);
    std::vector<const char*> argv{"orlavoctl"};
    for (const auto& arg : args) argv.push_back(arg.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError&) {
        return 0;  // orlavoctl reports it as a bad command line
    }

    // An ordinary day, the last half minute of a leap year, and of the last year that --once
    // can name.
    static const ce::FileTime kNows[] = {*ce::makeFileTime(2024, 3, 1, 12, 34, 56),
                                         *ce::makeFileTime(2024, 12, 31, 23, 59, 30),
                                         *ce::makeFileTime(9999, 12, 31, 23, 59, 30)};
    for (const ce::FileTime now : kNows) checkEvent(schedule, action, now, deviceWithPrograms());
    return 0;
}
