/*
 * Works out which store a command reads (a host file from --store, or a device's store from
 * --device or CE_DEVICE) and reads it in one of three ways: as an ORVList (loadStore), as raw
 * bytes when the file is plainly of the current format (snapshotStore), or with the engine's
 * reader (loadEngineView). Each public entry first asks byStoreFile which source was named, then
 * takes a file path or a device path. Every device path goes through readLockedDeviceStore, which
 * opens the device, finds its store and waits for the file lock before its reading step runs. The
 * results carry the device when there is one, so now() uses the device clock, and the host's time
 * otherwise.
 */
#include "cli/store_source.h"

#include <cstdlib>

#include "cli/cli_output.h"
#include "cli/store_check.h"
#include "core/file_io.h"
#include "core/file_lock.h"
#include "core/store_format.h"
#include "platform/base/text.h"
#include "platform/store/clock.h"

namespace orlavo::cli {

namespace {

// unreadMessage puts the words for the unread part at "%", e.g. "...; the 40 bytes after its last
// readable record are left out".
constexpr std::string_view kLeftOut = "% are left out";

void warnAboutUnreadBytes(const std::filesystem::path& file, const StoreRead& read) {
    if (const auto message = unreadMessage(file, read, kLeftOut)) warn(*message);
}

std::optional<LoadedStore> loadStoreFile(const std::string& file, std::string& error) {
    // No device here, so LoadedStore::now() falls back to the host's local time.
    LoadedStore loaded{std::make_unique<ORVList>(), std::nullopt};
    // The path is set before load(), which is given no file of its own.
    loaded.list->setPath(file);
    const auto read = loaded.list->load();
    // Only a load that reads nothing fails; a load stopped by a damaged record still succeeds, and
    // its lost tail is only warned about below.
    if (!read) {
        error = read.error().message();
        return std::nullopt;
    }
    warnAboutUnreadBytes(file, *read);
    return loaded;
}

// Opens the device and runs `read` while holding its store's file lock; nullopt (the cause in
// `error`) when the device or the lock cannot be had. The store works on the device (a conversion
// takes its clock's time): `read` may move the device into its result only once it is done with
// the store.
template <class Result, class Read>
std::optional<Result> readLockedDeviceStore(const std::string& dir, std::string& error, Read read) {
    // Each step sets `error` itself on failure, so a nullopt here passes straight up.
    auto device = openDevice(dir, error);
    if (!device) return std::nullopt;
    const auto identity = deviceStore(device->root(), error);
    if (!identity) return std::nullopt;
    const LockedStore store(*identity, *device);
    // `lock` is a local, so whatever it holds lasts until `read` below has returned.
    FileLock lock = store.createLock();
    // Any outcome but kAcquired, such as running past lockTimeoutMs, becomes the error, and `read`
    // never runs.
    if (const LockWait wait = lock.wait(store.lockTimeoutMs()); wait != LockWait::kAcquired) {
        error = lockWaitError(wait, identity->hostPath(), store.lockTimeoutMs()).message();
        return std::nullopt;
    }
    // The device goes by reference so that `read` can move it into its result once the store is no
    // longer used.
    return read(*device, store, *identity);
}

// With the store's file mutex held: the device's store loaded, and what it left out warned of.
std::optional<LoadedStore> loadHeldDeviceStore(ce::Device& device, const LockedStore& store,
                                               std::string& error) {
    // The list is on the heap, so the LoadedStore returned can be moved without moving the list.
    auto list = std::make_unique<ORVList>();
    const auto read = loadHeldStore(store, *list, error);
    if (!read) return std::nullopt;
    warnAboutUnreadBytes(store.store().hostPath(), *read);
    // The device is moved only after the load, because the store works on it while loading.
    return LoadedStore{std::move(list), std::move(device)};
}

std::optional<LoadedStore> loadDeviceStore(const std::string& dir, std::string& error) {
    return readLockedDeviceStore<LoadedStore>(
        dir, error,
        [&](ce::Device& device, const LockedStore& store, const StoreIdentity&)
            -> std::optional<LoadedStore> { return loadHeldDeviceStore(device, store, error); });
}

// The whole file when a list load reads it as it is: of the current format, its header accepted.
// nullopt for any other, which the list load reads, converts or refuses in its own words.
std::optional<std::vector<std::uint8_t>> plainStoreBytes(const std::filesystem::path& file) {
    auto bytes = readWholeFile(file);
    if (!bytes) return std::nullopt;
    MemoryReader in(*bytes);
    const auto header = StorageList::readHeader(in);
    // Both a readable header and one that a fresh ORVList accepts are needed. Anything else falls
    // back to a full list load, which gives its own reason.
    if (!header || !ORVList().acceptsHeader(*header)) return std::nullopt;
    return std::move(*bytes);
}

std::optional<StoreSnapshot> snapshotStoreFile(const std::string& file, std::string& error) {
    // The plain case keeps the bytes and leaves `loaded` empty. The fallback keeps `bytes` empty,
    // so exactly one of the two is filled.
    if (auto bytes = plainStoreBytes(file)) return StoreSnapshot{file, std::move(*bytes), {}};
    auto loaded = loadStoreFile(file, error);
    if (!loaded) return std::nullopt;
    return StoreSnapshot{file, {}, std::move(*loaded)};
}

std::optional<StoreSnapshot> snapshotDeviceStore(const std::string& dir, std::string& error) {
    return readLockedDeviceStore<StoreSnapshot>(
        dir, error,
        [&](ce::Device& device, const LockedStore& store,
            const StoreIdentity& identity) -> std::optional<StoreSnapshot> {
            const auto& file = identity.hostPath();
            // The bytes are read while the lock is held. The device is not moved into the snapshot
            // here, so a plain device snapshot carries no device.
            if (auto bytes = plainStoreBytes(file)) {
                return StoreSnapshot{file, std::move(*bytes), {}};
            }
            // An older-format, missing or refused store takes the same locked load as loadStore,
            // with its warning.
            auto loaded = loadHeldDeviceStore(device, store, error);
            if (!loaded) return std::nullopt;
            return StoreSnapshot{file, {}, std::move(*loaded)};
        });
}

// Reads a store file with the engine's reader, which makes the engine's header check.
std::optional<std::vector<EngineItem>> readAsEngine(const std::filesystem::path& file,
                                                    std::string& error) {
    auto store = loadEngineStore(file);
    if (!store) {
        error = store.error().message();
        return std::nullopt;
    }
    const ORVList list;
    // A different magic is only a warning, because the engine's reader goes on regardless.
    if (store->read.header.magic != list.fileMagic()) {
        warn(file.string() +
             ": the magic is not the event list's; the engine reads the store anyway");
    }
    if (const auto message =
            unreadMessage(file, store->read, "the engine reads no further, % are left out")) {
        warn(*message);
    }
    return std::move(store->events);
}

// The header of the file, when it has one to read; the reading itself reports why it has not.
std::optional<StoreHeader> peekHeader(const std::filesystem::path& file) {
    // A file that cannot be opened gives nullopt just like one without a header.
    auto in = FileReader::open(file);
    return in ? StorageList::readHeader(*in) : std::nullopt;
}

std::optional<EngineStoreView> loadDeviceEngineView(const std::string& dir, std::string& error) {
    return readLockedDeviceStore<EngineStoreView>(
        dir, error,
        [&](ce::Device& device, const LockedStore& store,
            const StoreIdentity& identity) -> std::optional<EngineStoreView> {
            const auto& file = identity.hostPath();
            std::error_code ec;
            // Only a file that is surely missing means no events yet. If exists() itself fails,
            // `ec` is set and the reading below reports the cause.
            if (!std::filesystem::exists(file, ec) && !ec) {
                return EngineStoreView{{}, std::move(device)};  // no events yet
            }
            const auto header = peekHeader(file);
            ORVList converted;
            // loadHeldStore runs only for this list's magic at kOldFormatVersion, so that its
            // conversion happens before the engine reads the file. The `converted` list is not
            // used afterwards.
            if (header && header->magic == converted.fileMagic() &&
                header->formatVersion == kOldFormatVersion &&
                !loadHeldStore(store, converted, error)) {
                return std::nullopt;
            }
            auto events = readAsEngine(file, error);
            if (!events) return std::nullopt;
            return EngineStoreView{std::move(*events), std::move(device)};
        });
}

// Exactly one of --store and --device (or CE_DEVICE without either); true for --store.
std::optional<bool> byStoreFile(const StoreOptions& options, std::string& error) {
    const bool byFile = options.store != nullptr && options.store->count() > 0;
    const bool byDevice = options.device != nullptr && options.device->count() > 0;
    // CE_DEVICE counts only when neither option was given. For example, --store plus a set
    // CE_DEVICE gives byFile true, byDevice false, and the result is true.
    if (!byFile && !byDevice && !deviceFromEnvironment().empty()) return false;
    // This catches both options given, or neither given with CE_DEVICE unset or empty.
    if (byFile == byDevice) {
        error = "name exactly one of --store FILE and --device DIR (or set CE_DEVICE)";
        return std::nullopt;
    }
    return byFile;
}

std::string deviceDir(const StoreOptions& options) {
    const bool byDevice = options.device != nullptr && options.device->count() > 0;
    // Called only after byStoreFile chose a device, so an empty --device value can't reach here
    // with CE_DEVICE set.
    return byDevice ? options.deviceDir : deviceFromEnvironment();
}

}  // namespace

std::string deviceFromEnvironment() {
    const char* named = std::getenv("CE_DEVICE");
    // A variable set to "" reads the same as an unset one, so byStoreFile treats both as no
    // device.
    return named != nullptr ? std::string(named) : std::string();
}

void addStoreOptions(CLI::App& cmd, StoreOptions& options) {
    // The returned Option pointers are kept so that byStoreFile can use count() to tell whether
    // each option was given.
    options.store =
        cmd.add_option("--store", options.storeFile, "Read this store file")->type_name("FILE");
    options.device = cmd.add_option("--device", options.deviceDir,
                                    "Read the store of this device root (made by cedevice create)")
                         ->type_name("DIR");
}

std::optional<ce::Device> openDevice(const std::string& dir, std::string& error) {
    auto device = ce::Device::open(dir);
    if (!device) {
        error = device.error().message();
        return std::nullopt;
    }
    return std::move(*device);
}

std::optional<StoreIdentity> deviceStore(const ce::DeviceRoot& root, std::string& error) {
    auto identity = StoreIdentity::at(root, kStoreDevicePath);
    // `error` is set only when no identity comes back; a found one is returned as is.
    if (!identity) error = "the device " + root.root().string() + " cannot hold the store";
    return identity;
}

std::optional<StoreRead> loadHeldStore(const LockedStore& store, ORVList& list,
                                       std::string& error) {
    const auto& file = store.store().hostPath();
    std::error_code ec;
    // A missing store gives an empty StoreRead and leaves `list` untouched. If exists() itself
    // fails, the load below reports why.
    if (!std::filesystem::exists(file, ec) && !ec) return StoreRead{};  // no events yet
    auto read = store.lockedLoad(list);
    if (!read) {
        error = read.error().message();
        return std::nullopt;
    }
    return std::move(read).value();
}

ce::FileTime LoadedStore::now() {
    // The device clock is used when the store came from a device, and the host's otherwise.
    return device ? device->clock().passedLocalNow() : ce::hostLocalNow();
}

std::optional<LoadedStore> loadStore(const StoreOptions& options, std::string& error) {
    const auto byFile = byStoreFile(options, error);
    if (!byFile) return std::nullopt;
    return *byFile ? loadStoreFile(options.storeFile, error)
                   : loadDeviceStore(deviceDir(options), error);
}

// Takes a size instead of a path, for bytes read whole earlier, such as a snapshot's.
void warnAboutUnreadBytes(std::uint64_t size, const StoreRead& read) {
    if (const auto message = unreadMessage(size, read, kLeftOut)) warn(*message);
}

std::optional<StoreSnapshot> snapshotStore(const StoreOptions& options, std::string& error) {
    const auto byFile = byStoreFile(options, error);
    if (!byFile) return std::nullopt;
    return *byFile ? snapshotStoreFile(options.storeFile, error)
                   : snapshotDeviceStore(deviceDir(options), error);
}

ce::FileTime EngineStoreView::now() {
    return device ? device->clock().passedLocalNow() : ce::hostLocalNow();
}

std::optional<EngineStoreView> loadEngineView(const StoreOptions& options, std::string& error) {
    const auto byFile = byStoreFile(options, error);
    if (!byFile) return std::nullopt;
    // A host file is read without any lock; only device stores take the file lock.
    if (!*byFile) return loadDeviceEngineView(deviceDir(options), error);
    auto events = readAsEngine(options.storeFile, error);
    if (!events) return std::nullopt;
    return EngineStoreView{std::move(*events), std::nullopt};
}

}  // namespace orlavo::cli
