#include "engine/recalculation.h"

#include <cstdint>
#include <vector>

#include "engine/engine_events.h"
#include "engine/notification_arming.h"
#include "engine/trigger_arguments.h"
#include "platform/clock.h"
#include "platform/device_files.h"
#include "platform/device_path.h"
#include "platform/named_event.h"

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

void armNearestGroup(const EngineIdentity& identity, ce::Registry& device, const ActiveSet& set) {
    std::vector<std::uint32_t> uids;
    uids.reserve(set.nearestCount);
    for (std::uint32_t i = 0; i < set.nearestCount; ++i) uids.push_back(set.entries[i].uid);

    // Each share of a group too large for one command line gets its own trigger at the same
    // time, so no due event waits for a later recalculation that might never come.
    for (const std::u16string& arguments : triggerArguments(set.nearest, uids)) {
        (void)setTriggerWithRetry(identity.root(), device,
                                  runnerTimeTrigger(identity.runnerPath(), set.nearest, arguments));
    }
    (void)setTriggerWithRetry(identity.root(), device,
                              runnerTimeChangeTrigger(identity.runnerPath()));
}

// Opened, never created: without an editor listening there is nobody to tell.
void signalChange(const EngineIdentity& identity) {
    if (auto event = ce::NamedEvent::open(identity.root(), identity.changeEventName())) {
        (void)event->set();
    }
}

}  // namespace

void recalculate(const EngineIdentity& identity, ce::Registry* device) {
    // Taken before clearing: a time trigger due at or before it belongs to the device service,
    // which may not have claimed it yet (several triggers of one group, a runner of the group
    // re-arming first, a clock moved past it); it stays, and arming starts after it.
    const ce::FileTime reference =
        (device != nullptr ? ce::localNow(device->db()) : ce::localNow(&identity.root())) + 1;
    if (device != nullptr) {
        clearRunnerNotifications(identity.root(), *device, identity.runnerPath(), reference);
    }
    deleteTemporaryFiles(identity);

    if (device != nullptr) {
        if (const auto events = loadSchedulableEvents(identity, device)) {
            const ActiveSet set = activeSetOf(*events, reference);
            if (set.nearest != ce::kNoTime) armNearestGroup(identity, *device, set);
        }
    }
    signalChange(identity);
}

}  // namespace orlavo
