// Where a command finds its events: a store file on the host (--store FILE) or the store of a
// simulated device (--device DIR), and the local time that stands for "now" with each.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine_store.h"
#include "core/locked_store.h"
#include "core/orv_list.h"
#include "core/store_identity.h"
#include "core/store_read.h"
#include "platform/base/time.h"
#include "platform/device/device.h"

namespace orlavo::cli {

// The product's folder and store on every device.
inline constexpr std::u16string_view kProductFolder = u"\\Program Files\\Orlavo";
inline constexpr std::u16string_view kStoreDevicePath = u"\\Program Files\\Orlavo\\storage.dat";

struct StoreOptions {
    std::string storeFile;
    std::string deviceDir;
    CLI::Option* store = nullptr;
    CLI::Option* device = nullptr;
};

// The device that CE_DEVICE names, for commands given neither --store nor --device; "" when unset.
std::string deviceFromEnvironment();

// Adds --store FILE and --device DIR; which one was given is checked when the store is loaded.
void addStoreOptions(CLI::App& cmd, StoreOptions& options);

// The device named on the command line, opened; nullopt with `error` set when the folder is not a
// device root or cannot be claimed.
std::optional<ce::Device> openDevice(const std::string& dir, std::string& error);

// The product's store on that device.
std::optional<StoreIdentity> deviceStore(const ce::DeviceRoot& root, std::string& error);

// With the store's file mutex held by this thread: loads the device's store into the empty list,
// converting the older format as every program of the device does, and says how far the load got
// (a damaged record stops it; the caller tells). A device without a store file has no events yet.
// nullopt with `error` set to one line naming the cause when nothing can be read.
[[nodiscard]] std::optional<StoreRead> loadHeldStore(const LockedStore& store, ORVList& list,
                                                     std::string& error);

struct LoadedStore {
    std::unique_ptr<ORVList> list;
    std::optional<ce::Device> device;

    // The device's local time, or the host's for a store file.
    ce::FileTime now();
};

// Loads the store that the options name, reading a device's store under its file mutex; nullopt
// with `error` set to one line when there is none to read. Damage after the last readable record
// is reported as a warning and the readable records are kept.
std::optional<LoadedStore> loadStore(const StoreOptions& options, std::string& error);

// Warns, as loadStore does, of the part of a store's bytes after its last readable record: `size`
// bytes were read, and `read` says where the reading stopped.
void warnAboutUnreadBytes(std::uint64_t size, const StoreRead& read);

// A store to be gone through one record at a time (ORVList::readEach), never all of it in memory as
// a list: the file's bytes read whole, a device's under its store's file mutex, which is released
// before this returns so that whatever is done with them holds none of the device's programs off.
// A store that is not plainly of the current format (none, unreadable, a refused header, the older
// format that a device's store is converted from) is loaded as loadStore loads it instead, under
// the same lock, its warning given; so is its failure, with `error` set.
struct StoreSnapshot {
    std::filesystem::path file;       // as the store's messages name it
    std::vector<std::uint8_t> bytes;  // the whole file, unless `loaded` holds the store
    std::optional<LoadedStore> loaded;
};
std::optional<StoreSnapshot> snapshotStore(const StoreOptions& options, std::string& error);

// The records of a store as the device's engine reads them: its own reader, which passes the magic
// over and keeps a record's action layer as an opaque block, also one of length 0.
struct EngineStoreView {
    std::vector<EngineItem> events;
    std::optional<ce::Device> device;

    // The device's local time, or the host's for a store file.
    ce::FileTime now();
};

// Reads the store that the options name with the engine's reader, a device's under its file mutex
// (converting a device store of the older format first, as the editor and the runner do); nullopt
// with `error` set to one line when there is none to read or the engine refuses its header. A
// magic of another list and damage after the last readable record are warnings.
std::optional<EngineStoreView> loadEngineView(const StoreOptions& options, std::string& error);

}  // namespace orlavo::cli
