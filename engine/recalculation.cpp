#include "engine/recalculation.h"

#include <cstdint>
#include <vector>

#include "engine/engine_events.h"
#include "engine/notification_arming.h"
#include "engine/trigger_arguments.h"
#include "platform/files/device_files.h"
#include "platform/files/device_path.h"
#include "platform/ipc/named_event.h"

namespace orlavo {
namespace {

void deleteTemporaryFiles(const EngineIdentity& identity) {
    const auto& root = identity.root();
    for (const ce::FileEntry& entry :
         ce::findFiles(root, identity.libraryFolder(), kTemporaryFilePattern)) {
        if ((entry.attributes & ce::kFileAttributeDirectory) != 0) continue;
        (void)ce::deleteFile(root, ce::joinPath(identity.libraryFolder(), entry.name));
    }
}

// Every group due within this span after the nearest is armed too. A runner re-arms as it starts;
// one that starts late (a loaded phone) would otherwise re-arm from a reference past the groups
// that fell due meanwhile, and their events would never run. A runner later than this performs
// nothing anyway (its start is stale).
constexpr ce::FileTime kArmAhead = ce::kTicksPerMinute;

void armGroups(const EngineIdentity& identity, ce::Device& device, const ActiveSet& set) {
    const ce::FileTime last = set.nearest + kArmAhead;
    std::vector<std::uint32_t> uids;
    for (std::size_t i = 0; i < set.entries.size() && set.entries[i].next <= last;) {
        const ce::FileTime time = set.entries[i].next;
        uids.clear();
        for (; i < set.entries.size() && set.entries[i].next == time; ++i) {
            uids.push_back(set.entries[i].uid);
        }
        // Each share of a group too large for one command line gets its own trigger at the same
        // time, so no due event waits for a later recalculation that might never come.
        for (const std::u16string& arguments : triggerArguments(time, uids)) {
            (void)setTriggerWithRetry(device,
                                      runnerTimeTrigger(identity.runnerPath(), time, arguments));
        }
    }
    (void)setTriggerWithRetry(device, runnerTimeChangeTrigger(identity.runnerPath()));
}

// Opened, never created: without an editor listening there is nobody to tell.
void signalChange(const EngineIdentity& identity) {
    if (auto event = ce::NamedEvent::open(identity.root(), identity.changeEventName())) {
        (void)event->set();
    }
}

}  // namespace

void recalculate(const EngineIdentity& identity, ce::Device& device) {
    // Taken before clearing: a time trigger due at or before it belongs to the device service,
    // which may not have claimed it yet (several triggers of one group, a runner of the group
    // re-arming first, a clock moved past it); it stays, and arming starts after it. In the
    // second pass of a repeated hour it is that hour's end: its occurrences came at their first
    // instants, and arming them again would start them twice.
    const ce::FileTime reference = device.clock().passedLocalNow() + 1;
    const bool reachable = device.registry().ok();
    if (reachable) clearRunnerNotifications(device, identity.runnerPath(), reference);
    deleteTemporaryFiles(identity);

    if (reachable) {
        if (const auto events = loadSchedulableEvents(identity, device)) {
            const ActiveSet set = activeSetOf(*events, reference);
            if (set.nearest != ce::kNoTime) armGroups(identity, device, set);
        }
    }
    signalChange(identity);
}

}  // namespace orlavo
