#include "device/create/create_device.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "device/create/create_hooks.h"
#include "platform/store/clock.h"
#include "platform/store/data_protection.h"
#include "platform/store/device_db.h"
#include "platform/store/device_log.h"
#include "platform/store/locale.h"
#include "platform/files/private_root.h"
#include "platform/store/registry.h"
#include "platform/base/text.h"

namespace orlavo::device {

namespace fs = std::filesystem;

namespace {

// Removes the folder being built unless it was moved into place.
class BuildFolder {
public:
    explicit BuildFolder(fs::path path) : path_(std::move(path)) {}
    BuildFolder(const BuildFolder&) = delete;
    BuildFolder& operator=(const BuildFolder&) = delete;
    ~BuildFolder() {
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }
    const fs::path& path() const { return path_; }
    void release() { path_.clear(); }

private:
    fs::path path_;
};

bool isEmptyFolder(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir, ec) && fs::is_empty(dir, ec) && !ec;
}

// The host folder of a device path below fs/: "\Windows\StartUp" -> fs/Windows/StartUp.
fs::path hostFolder(const fs::path& fsDir, std::u16string_view devicePath) {
    fs::path folder = fsDir;
    std::size_t start = 0;
    while (start < devicePath.size()) {
        auto end = devicePath.find(u'\\', start);
        if (end == std::u16string_view::npos) end = devicePath.size();
        if (end > start) folder /= ce::toUtf8(devicePath.substr(start, end - start));
        start = end + 1;
    }
    return folder;
}

bool fillDatabase(const ce::DeviceRoot& root, std::string& error) {
    auto registry = ce::Registry::open(ce::DeviceDb::open(root, ce::DeviceDb::OpenMode::Create));
    if (!registry) {
        error = "cannot create the device database";
        return false;
    }
    ce::DeviceDb& db = registry->db();
    // The device keeps the host's zone from now on, whatever the host's zone becomes.
    const auto zone = ce::TimeZone::load(ce::hostZoneName());
    if (!ce::writeDefaultLocale(*registry) ||
        !ce::setClockZone(db, zone ? *zone : ce::TimeZone::utc()) || !ce::setClockOffset(db, 0) ||
        !ce::ensureDeviceLogSchema(db)) {
        error = "cannot write the device database: " + db.lastError();
        return false;
    }
    if (!runCreateHooks(root, db)) {
        error = "cannot set up the device's parts";
        return false;
    }
    return true;
}

}  // namespace

bool createDevice(const fs::path& dir, std::string& error) {
    std::error_code ec;
    fs::path target = fs::absolute(dir, ec).lexically_normal();
    if (target.filename().empty() && target.has_relative_path()) target = target.parent_path();
    if (ec || target.filename().empty()) {
        error = "cannot use " + dir.string() + " as a device folder";
        return false;
    }
    if (fs::exists(target, ec) && !isEmptyFolder(target)) {
        error = target.string() + " exists already and is not an empty folder";
        return false;
    }
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
        error = "cannot create " + target.parent_path().string() + ": " + ec.message();
        return false;
    }

    std::string pattern =
        (target.parent_path() / ("." + target.filename().string() + ".new-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = "cannot create a folder beside " + target.string() + ": " +
                std::generic_category().message(errno);
        return false;
    }
    BuildFolder building(pattern);
    // mkdtemp makes the folder private (0700), as a device root is; everything made in it from
    // here on is private too. The parents made above keep the user's usual mode.
    ce::keepNewFilesPrivate();

    const ce::DeviceRoot root(building.path());
    for (const char16_t* folder : kDeviceFolders) {
        fs::create_directories(hostFolder(root.fsDir(), folder), ec);
        if (ec) break;
    }
    if (!ec) fs::create_directory(root.ipcDir(), ec);
    if (ec) {
        error = "cannot create the device's folders: " + ec.message();
        return false;
    }
    if (!ce::createDeviceKey(root)) {
        error = "cannot create the device key";
        return false;
    }
    if (!fillDatabase(root, error)) return false;

    // rename replaces an empty folder but never a filled one, so of two creations of the same
    // device only one succeeds.
    if (std::rename(building.path().c_str(), target.c_str()) != 0) {
        error = target.string() + " exists already and is not an empty folder";
        return false;
    }
    building.release();
    return true;
}

}  // namespace orlavo::device
