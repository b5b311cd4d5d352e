// The device registry: keys under four roots, each key a path of names, holding subkeys and typed
// values, kept in device.db and shared by every process of the device.
//
// - Key and value names are matched without regard to case and keep the spelling they were
//   created with. A key path is a "\"-separated list of names; empty names (a leading or doubled
//   "\") are skipped, so "" and "\" are the root key itself.
// - A value is a type and the exact bytes the caller gave (strings are UTF-16LE, with whatever
//   terminator the caller included).
// - Subkeys enumerate in the order they were created.
// - Every call is one short transaction of its own; a call fails (false / nullopt) rather than
//   throwing. Writes wait for other processes' writes up to the database's busy timeout.
//
// Fault knob for tests: while the DWORD "Registry Write Failures" under HKEY_LOCAL_MACHINE
// "Platform\Faults" is N (not 0), the next N writes fail, each counting it down; 0xFFFFFFFF makes
// every write fail until it is changed. Writes to the knob's own key are never failed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/device_db.h"
#include "platform/files/device_root.h"

namespace ce {

enum class RegRoot : std::uint8_t { LocalMachine, ClassesRoot, Users, CurrentUser };

// "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT", "HKEY_USERS", "HKEY_CURRENT_USER", compared with case.
std::optional<RegRoot> regRootFromName(std::u16string_view name);
std::u16string_view regRootName(RegRoot root);

// The platform's type codes; any other code is stored and returned as given.
enum class RegType : std::uint32_t { Sz = 1, Binary = 3, Dword = 4, MultiSz = 7 };

struct RegValue {
    RegType type = RegType::Binary;
    std::vector<std::uint8_t> data;

    friend bool operator==(const RegValue&, const RegValue&) = default;
};

inline constexpr std::u16string_view kRegFaultsKey = u"Platform\\Faults";
inline constexpr std::u16string_view kRegWriteFailuresValue = u"Registry Write Failures";

// An open key. It names the key, not a snapshot: when another process deletes the key, later
// calls on the handle fail. A RegKey must not outlive the Registry that opened it.
class RegKey {
public:
    RegKey(RegKey&&) noexcept = default;
    RegKey& operator=(RegKey&&) noexcept = default;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    std::optional<RegValue> getValue(std::u16string_view name) const;
    [[nodiscard]] bool setValue(std::u16string_view name, RegType type,
                                std::span<const std::uint8_t> data);
    [[nodiscard]] bool deleteValue(std::u16string_view name);
    // Names of the direct subkeys in creation order, as spelled at creation.
    std::optional<std::vector<std::u16string>> subkeys() const;
    std::optional<std::size_t> subkeyCount() const;
    // Names of the values in creation order.
    std::optional<std::vector<std::u16string>> valueNames() const;

private:
    friend class Registry;
    RegKey(DeviceDb* db, std::int64_t id) : db_(db), id_(id) {}

    DeviceDb* db_;  // owned by the Registry
    std::int64_t id_;
};

class Registry {
public:
    // Opens the registry of a device (its device.db must exist); nullopt when it cannot.
    static std::optional<Registry> open(const DeviceRoot& root);
    // Takes over an open connection and makes sure the registry's tables exist.
    static std::optional<Registry> open(std::unique_ptr<DeviceDb> db);
    // The registry on a connection that the caller keeps (it must outlive the Registry), making
    // sure the registry's tables exist.
    static std::optional<Registry> over(DeviceDb& db);

    // The registry's own tables, for tools that set up a new device.db.
    [[nodiscard]] static bool ensureSchema(DeviceDb& db);

    // Without create the key must exist; with create every missing key of the path is created.
    std::optional<RegKey> openKey(RegRoot root, std::u16string_view path, bool create = false);

    std::optional<RegValue> getValue(RegRoot root, std::u16string_view keyPath,
                                     std::u16string_view name);
    // With createKey the key path is created when missing; otherwise the key must exist.
    [[nodiscard]] bool setValue(RegRoot root, std::u16string_view keyPath, std::u16string_view name,
                                RegType type, std::span<const std::uint8_t> data,
                                bool createKey = true);
    // False when the value (or its key) does not exist.
    [[nodiscard]] bool deleteValue(RegRoot root, std::u16string_view keyPath,
                                   std::u16string_view name);
    // Deletes the key with all its subkeys and values. A root key itself cannot be deleted.
    [[nodiscard]] bool deleteKey(RegRoot root, std::u16string_view keyPath);
    std::optional<std::vector<std::u16string>> subkeys(RegRoot root, std::u16string_view keyPath);
    std::optional<std::size_t> subkeyCount(RegRoot root, std::u16string_view keyPath);

    // Typed helpers. getDword needs a DWORD of 4 bytes; getString needs an SZ value and returns
    // its text up to the first terminator (a value stored without one is taken whole).
    // setString stores the text with its terminator.
    std::optional<std::uint32_t> getDword(RegRoot root, std::u16string_view keyPath,
                                          std::u16string_view name);
    [[nodiscard]] bool setDword(RegRoot root, std::u16string_view keyPath, std::u16string_view name,
                                std::uint32_t value);
    std::optional<std::u16string> getString(RegRoot root, std::u16string_view keyPath,
                                            std::u16string_view name);
    [[nodiscard]] bool setString(RegRoot root, std::u16string_view keyPath,
                                 std::u16string_view name, std::u16string_view value);

    DeviceDb& db() { return *db_; }

private:
    Registry(std::unique_ptr<DeviceDb> owned, DeviceDb* db) : owned_(std::move(owned)), db_(db) {}

    std::unique_ptr<DeviceDb> owned_;  // null for a registry over the caller's connection
    DeviceDb* db_;
};

// Byte forms of the typed values, for callers of the raw get/set.
std::vector<std::uint8_t> dwordBytes(std::uint32_t value);
std::optional<std::uint32_t> dwordFromValue(const RegValue& value);
// UTF-16LE with a terminating zero.
std::vector<std::uint8_t> stringBytes(std::u16string_view text);
// The text of UTF-16LE bytes up to the first zero; an odd last byte is ignored.
std::u16string stringFromBytes(std::span<const std::uint8_t> bytes);
// Each string with its terminator, then one more terminator.
std::vector<std::uint8_t> multiStringBytes(const std::vector<std::u16string>& texts);
std::vector<std::u16string> multiStringFromBytes(std::span<const std::uint8_t> bytes);

}  // namespace ce
