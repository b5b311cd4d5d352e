// Test helper: holds the file mutex of a device's store from "held" on stdout until a line (or the
// end) arrives on stdin. Used to show that orlavoctl changes the store only under that mutex.
#include <cstdio>
#include <string>

#include "core/file_lock.h"
#include "core/store_identity.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cli_store_lock_holder DEVICE_DIR\n");
        return 2;
    }
    const ce::DeviceRoot root(argv[1]);
    const auto store = orlavo::StoreIdentity::at(root, u"\\Program Files\\Orlavo\\storage.dat");
    orlavo::FileLock lock;
    if (!store || !lock.create(*store) || lock.wait() != orlavo::LockWait::kAcquired) return 1;
    std::puts("held");
    std::fflush(stdout);
    char line[16];
    (void)std::fgets(line, sizeof line, stdin);
    return lock.release() ? 0 : 1;
}
