// Registry path strings: one string names a value by root, key path and value name,
// "HKEY_CURRENT_USER\Software\Mirelant\Orlavo\SMS Method". Parsing only; the registry is the
// platform's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orlavo {

// The path is copied into a buffer of 260 characters before use.
inline constexpr std::size_t kMaxRegistryPathChars = 259;

enum class RegistryRoot { LocalMachine, ClassesRoot, Users, CurrentUser };

struct RegistryPath {
    RegistryRoot root = RegistryRoot::CurrentUser;
    // Between the first and the last "\"; empty in the short form "ROOT\Value", where the value
    // lives directly under the root key.
    std::u16string keyPath;
    std::u16string valueName;  // after the last "\"; empty names the key's default value

    friend bool operator==(const RegistryPath&, const RegistryPath&) = default;
};

// nullopt for a root that is not exactly (with case) one of "HKEY_LOCAL_MACHINE",
// "HKEY_CLASSES_ROOT", "HKEY_USERS", "HKEY_CURRENT_USER", for a path without "\", and for a path
// longer than kMaxRegistryPathChars (cutting it would address another value).
std::optional<RegistryPath> parseRegistryPath(std::u16string_view path);

}  // namespace orlavo
