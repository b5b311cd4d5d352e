// The runner killed with SIGKILL at a random moment of its pass, round after round, and started
// again for the same occurrence (as a trigger the first one did not clear would): the occurrence
// is performed at most once. It is lost only when the kill came after the runner recorded it in
// the journal and before it performed it; such losses are counted apart.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <random>
#include <thread>

#include "core/performed_journal.h"
#include "platform/base/text.h"
#include "platform/files/process.h"
#include "reliability_device.h"
#include "shared_store.h"

namespace orlavo::reliability {
namespace {

constexpr int kRounds = 12;
constexpr std::u16string_view kRecorder = u"\\Windows\\recorder.exe";

std::u16string commandLine(ce::FileTime time, std::uint32_t uid) {
    return ce::toUtf16("/T=\"" + std::to_string(time) + "\" /ID=\"" + std::to_string(uid) + "\"");
}

TEST(KilledRunner, NeverPerformsAnOccurrenceTwiceAndLosesOneOnlyAfterRecordingIt) {
    ReliabilityDevice device{DeviceSetup::kInstalled};
    std::filesystem::copy_file(RECORDER, device.host(u"\\Windows") / "recorder.exe");
    const auto performed = [&](int round) {
        int count = 0;
        for (const auto& entry : device.log("program")) {
            if (entry.fields.value("arguments", "") == "round " + std::to_string(round)) ++count;
        }
        return count;
    };
    const auto journal = journalPathFor(device.storeIdentity().hostPath());
    auto opened = ce::Device::open(device.dir());
    ASSERT_TRUE(opened);
    ce::Device& starter = *opened;

    std::mt19937 random(7);
    std::vector<ORVItem> events;
    int lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto uid = static_cast<std::uint32_t>(round + 1);
        // Whole seconds, as the calendar time of the command line keeps them.
        const ce::FileTime now = device.now();
        const ce::FileTime due = now - now % ce::kTicksPerSecond;
        events.push_back(programEvent(uid, due, std::u16string(kRecorder),
                                      ce::toUtf16("round " + std::to_string(round))));
        device.saveStore(events);

        auto first = ce::startProcess(starter, kRunnerDevicePath, commandLine(due, uid));
        ASSERT_TRUE(first);
        // A kill point somewhere in the pass (or after it).
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 60));
        ::kill(first->pid(), SIGKILL);
        (void)first->wait(60'000);

        auto again = ce::startProcess(starter, kRunnerDevicePath, commandLine(due, uid));
        ASSERT_TRUE(again);
        ASSERT_EQ(again->wait(120'000), ce::Process::WaitResult::Exited);

        const int runs = performed(round);
        ASSERT_LE(runs, 1) << "performed twice";
        const auto entries = readJournal(journal);
        ASSERT_TRUE(entries);
        const auto entry = entries->find(uid);
        ASSERT_NE(entry, entries->end()) << "the occurrence is not recorded";
        EXPECT_EQ(entry->second.occurrence, due);
        if (runs == 0) ++lost;  // recorded by the killed runner, then killed before performing
    }
    std::printf(
        "[ figures  ] %d runners killed; %d occurrences lost between record and action, "
        "none performed twice\n",
        kRounds, lost);
}

}  // namespace
}  // namespace orlavo::reliability
