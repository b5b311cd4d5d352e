// The other process of the locked-store tests. Usage:
//   locked_store_child ROOT STORE_DEVICE_PATH hold MS
//       takes the store's file mutex, answers "held", keeps it MS ms, releases, answers "released"
//   locked_store_child ROOT STORE_DEVICE_PATH save-loop
//       an editor that saves over and over until killed: under the file mutex it loads the store,
//       moves the first record to the end (every record's offset changes) and saves
//   locked_store_child ROOT STORE_DEVICE_PATH write-back UID COUNT
//       a runner writing back UID's run state COUNT times under the file mutex; before each write
//       it checks that the store still holds the previous one ("lost N" otherwise)
// Answers go to stdout one line each; "failed ..." and exit code 1 on any failure.
#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <thread>

#include "core/file_lock.h"
#include "core/locked_store.h"
#include "core/orv_list.h"
#include "core/run_state_write.h"
#include "core/store_identity.h"
#include "locked_test_values.h"
#include "platform/base/text.h"

namespace {

using orlavo::FileLock;
using orlavo::LockedStore;
using orlavo::LockWait;

constexpr std::uint32_t kWaitMs = 60'000;

void answer(const std::string& line) {
    std::cout << line << std::endl;  // flushed: the test reads line by line
}

int fail(const std::string& why) {
    answer("failed " + why);
    return 1;
}

int hold(const LockedStore& store, long ms) {
    FileLock lock = store.createLock();
    if (lock.wait(kWaitMs) != LockWait::kAcquired) return fail("wait");
    answer("held");
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (!lock.release()) return fail("release");
    answer("released");
    return 0;
}

int saveLoop(const LockedStore& store) {
    answer("saving");
    for (;;) {
        FileLock lock = store.createLock();
        if (lock.wait(kWaitMs) != LockWait::kAcquired) return fail("wait");
        orlavo::ORVList list;
        if (!store.lockedLoad(list) || list.empty()) return fail("load");
        auto moved = list.head()->clone();
        (void)list.remove(list.head());
        if (list.append(std::move(moved)) == nullptr) return fail("append");
        if (!store.lockedSave(list)) return fail("save");
        if (!lock.release()) return fail("release");
        // glibc mutexes are not fair: a saver that took the mutex straight back would starve
        // the write-backs.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

int writeBack(const LockedStore& store, std::uint32_t uid, std::uint32_t count) {
    // Like the runner, the copy of the event is loaded once, long before its write-backs: the
    // saves in between move the record in the file.
    orlavo::ORVList runnerCopy;
    if (!store.lockedLoad(runnerCopy)) return fail("load");
    auto* event = runnerCopy.find(uid);
    if (event == nullptr) return fail("missing");
    for (std::uint32_t i = 1; i <= count; ++i) {
        FileLock lock = store.createLock();
        if (lock.wait(kWaitMs) != LockWait::kAcquired) return fail("wait");
        orlavo::ORVList now;
        if (!store.lockedLoad(now) || now.find(uid) == nullptr) return fail("reload");
        if (!orlavo::test::holdsRunState(*now.find(uid), uid, i - 1)) {
            answer("lost " + std::to_string(i - 1));
            return 1;
        }
        orlavo::test::setRunState(*event, uid, i);
        const auto result = orlavo::writeRunState(store, *event);
        if (result != orlavo::WriteBackResult::kWritten) {
            return fail("point " + std::to_string(static_cast<int>(result)));
        }
        if (!lock.release()) return fail("release");
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    answer("done");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: locked_store_child ROOT STORE_DEVICE_PATH COMMAND [ARGS]\n";
        return 2;
    }
    const auto identity = orlavo::StoreIdentity::at(ce::DeviceRoot(argv[1]), ce::toUtf16(argv[2]));
    if (!identity) return fail("identity");
    auto device = ce::Device::open(argv[1]);
    if (!device) return fail("device");
    device->clock().setFake(orlavo::test::kConversionTime);
    const LockedStore store(*identity, *device, kWaitMs);
    const std::string command = argv[3];
    if (command == "hold" && argc == 5) return hold(store, std::stol(argv[4]));
    if (command == "save-loop") return saveLoop(store);
    if (command == "write-back" && argc == 6) {
        return writeBack(store, static_cast<std::uint32_t>(std::stoul(argv[4])),
                         static_cast<std::uint32_t>(std::stoul(argv[5])));
    }
    return fail("usage");
}
