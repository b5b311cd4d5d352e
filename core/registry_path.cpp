/*
 * Splits a path at its first and last backslash: the text before the first must equal one root
 * name exactly, the text between the two is the key path and the text after the last is the value
 * name.
 */
#include "core/registry_path.h"

#include <array>
#include <utility>

namespace orlavo {

std::optional<RegistryPath> parseRegistryPath(std::u16string_view path) {
    if (path.size() > kMaxRegistryPathChars) return std::nullopt;
    const auto first = path.find(u'\\');
    if (first == std::u16string_view::npos) return std::nullopt;

    static constexpr std::array<std::pair<std::u16string_view, RegistryRoot>, 4> kRoots{{
        {u"HKEY_LOCAL_MACHINE", RegistryRoot::LocalMachine},
        {u"HKEY_CLASSES_ROOT", RegistryRoot::ClassesRoot},
        {u"HKEY_USERS", RegistryRoot::Users},
        {u"HKEY_CURRENT_USER", RegistryRoot::CurrentUser},
    }};
    const std::u16string_view rootName = path.substr(0, first);
    for (const auto& [name, root] : kRoots) {
        if (name != rootName) continue;
        const auto last = path.rfind(u'\\');
        RegistryPath parsed;
        parsed.root = root;
        // With a single backslash, last equals first and keyPath stays empty; a trailing backslash
        // leaves the value name empty.
        if (last > first) parsed.keyPath = path.substr(first + 1, last - first - 1);
        parsed.valueName = path.substr(last + 1);
        return parsed;
    }
    return std::nullopt;
}

}  // namespace orlavo
