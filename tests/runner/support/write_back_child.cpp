// The runner's write-back in a process of its own, with a shortened wait for the editor's answer:
//   write_back_child DEVICE UID ANSWER_TIMEOUT_MS plain|dismiss
// writes back the stored event of that uid (cleared first for "dismiss") and prints
// "result 1" or "result 0".
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/locked_store.h"
#include "core/store_identity.h"
#include "platform/device/device.h"
#include "runner/write_back.h"

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const ce::DeviceRoot device{argv[1]};
    const auto uid = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const auto timeout = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    const std::string mode = argv[4];

    const auto identity =
        orlavo::StoreIdentity::at(device, u"\\Program Files\\Orlavo\\storage.dat");
    if (!identity) return 2;
    auto opened = ce::Device::open(argv[1]);
    if (!opened) return 2;
    const orlavo::LockedStore store(*identity, *opened);
    orlavo::ORVList list;
    if (!store.lockedLoad(list) || list.find(uid) == nullptr) return 3;
    orlavo::ORVItem event = *list.find(uid);

    const orlavo::runner::RunStateWriteBack writeBack(&store, u"\\Program Files\\Orlavo\\", false,
                                                      timeout);
    const bool ok =
        mode == "dismiss" ? writeBack.dismissSkipNext(event) : writeBack.writeRecalcNotify(event);
    const std::string line = ok ? "result 1\n" : "result 0\n";
    (void)::write(1, line.data(), line.size());
    return 0;
}
