/*
 * Finds and holds the device this process works on. On its first call, currentDevice runs
 * locateDeviceRoot, which looks for a device around the running executable and then at CE_DEVICE,
 * and claims the result through claimDeviceRoot. setCurrentDevice replaces the choice at any time.
 * Both publish a pointer into a deque that only grows, so readers take it without the lock once
 * the searched flag is set.
 */
#include "platform/files/device_root.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>

#include "platform/files/device_path.h"
#include "platform/files/private_root.h"

namespace ce {

namespace fs = std::filesystem;

namespace {

struct CurrentDevice {
    std::mutex mutex;
    // Every root ever made current stays here, so a pointer handed out earlier never dangles.
    std::deque<DeviceRoot> roots;
    std::atomic<const DeviceRoot*> current{nullptr};
    std::atomic<bool> searched{false};
};

// Never destroyed: threads that outlive main() (an engine worker) may still ask for the device.
CurrentDevice& state() {
    static CurrentDevice* const instance = new CurrentDevice;
    return *instance;
}

}  // namespace

namespace {

std::optional<DeviceRoot> locateDeviceRoot() {
    std::error_code ec;
    // /proc/self/exe names the running program; a program installed inside a device's fs/ belongs
    // to that device.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        if (auto root = deviceRootOf(self)) return root;
    }
    const char* named = std::getenv("CE_DEVICE");
    if (named == nullptr || *named == '\0') return std::nullopt;
    // Made absolute now: the process may change its working folder later.
    const fs::path root = fs::absolute(named, ec);
    if (ec || !isDeviceRoot(root)) return std::nullopt;
    return DeviceRoot(root.lexically_normal());
}

}  // namespace

std::optional<DeviceRoot> findDeviceRoot() {
    auto root = locateDeviceRoot();
    if (!root) return root;
    // A root that cannot be claimed is reported on stderr and treated as no device at all.
    if (Status claim = claimDeviceRoot(*root); !claim) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
                     claim.error().message().c_str());
        return std::nullopt;
    }
    return root;
}

const DeviceRoot* currentDevice() {
    CurrentDevice& s = state();
    // Fast path: an acquire load that sees searched set also sees the pointer stored before it,
    // which may be null.
    if (s.searched.load(std::memory_order_acquire)) {
        return s.current.load(std::memory_order_acquire);
    }
    std::lock_guard lock(s.mutex);
    // Checked again under the lock, so two first callers search only once.
    if (!s.searched.load(std::memory_order_relaxed)) {
        if (auto found = findDeviceRoot()) {
            s.roots.push_back(std::move(*found));
            s.current.store(&s.roots.back(), std::memory_order_release);
        }
        s.searched.store(true, std::memory_order_release);
    }
    return s.current.load(std::memory_order_acquire);
}

void setCurrentDevice(const fs::path& root) {
    std::error_code ec;
    fs::path absolute = fs::absolute(root, ec);
    if (ec) absolute = root;
    CurrentDevice& s = state();
    std::lock_guard lock(s.mutex);
    s.roots.emplace_back(absolute.lexically_normal());
    s.current.store(&s.roots.back(), std::memory_order_release);
    // Marking the search done keeps a later currentDevice from searching and overriding this
    // choice.
    s.searched.store(true, std::memory_order_release);
}

}  // namespace ce
