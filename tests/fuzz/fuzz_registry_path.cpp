// The registry path parser on arbitrary UTF-16 text. A path it accepts must split back into
// itself: root, key path and value name with the backslashes between them; the value name holds
// no backslash, so a value is never looked up under a key the path did not name. A path it
// refuses must be one of the refused kinds: too long, without a backslash, or of an unknown root.
#include <algorithm>
#include <array>
#include <string>

#include "core/registry_path.h"
#include "fuzz_support.h"

namespace {

using orlavo::RegistryRoot;

constexpr std::array<std::pair<std::u16string_view, RegistryRoot>, 4> kRoots{{
    {u"HKEY_LOCAL_MACHINE", RegistryRoot::LocalMachine},
    {u"HKEY_CLASSES_ROOT", RegistryRoot::ClassesRoot},
    {u"HKEY_USERS", RegistryRoot::Users},
    {u"HKEY_CURRENT_USER", RegistryRoot::CurrentUser},
}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string path = orlavo::fuzz::utf16Units({data, size});
    const auto parsed = orlavo::parseRegistryPath(path);

    const auto slash = path.find(u'\\');
    const std::u16string_view rootName = slash == std::u16string::npos
                                             ? std::u16string_view()
                                             : std::u16string_view(path).substr(0, slash);
    const auto* root = std::find_if(kRoots.begin(), kRoots.end(),
                                    [&](const auto& known) { return known.first == rootName; });

    if (!parsed) {
        FUZZ_CHECK(path.size() > orlavo::kMaxRegistryPathChars || slash == std::u16string::npos ||
                   root == kRoots.end());
        return 0;
    }
    FUZZ_CHECK(path.size() <= orlavo::kMaxRegistryPathChars);
    FUZZ_CHECK(root != kRoots.end() && parsed->root == root->second);
    FUZZ_CHECK(parsed->valueName.find(u'\\') == std::u16string::npos);

    const std::u16string prefix = std::u16string(rootName) + u"\\";
    if (parsed->keyPath.empty()) {
        // The short form, or an empty key between two backslashes: both the root key itself.
        FUZZ_CHECK(path == prefix + parsed->valueName ||
                   path == prefix + u"\\" + parsed->valueName);
    } else {
        FUZZ_CHECK(path == prefix + parsed->keyPath + u"\\" + parsed->valueName);
    }
    return 0;
}
