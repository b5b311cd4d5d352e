/*
 * Turns the removal list's raw bytes into key paths and deletes each key under the current user.
 * applyRemovalList reads the whole file in binary and returns quietly when the path cannot be
 * mapped, the file cannot be opened, or no key results. parseRemovalList decodes UTF-16 two bytes
 * at a time, low byte first.
 */
#include "install/setup/removal_list.h"

#include <fstream>
#include <iterator>

#include "platform/files/device_path.h"
#include "platform/store/registry.h"

namespace orlavo::setup {

std::vector<std::u16string> parseRemovalList(std::span<const std::uint8_t> bytes) {
    std::vector<std::u16string> keys;
    std::u16string line;
    const auto finishLine = [&] {
        while (!line.empty() && (line.back() == u'\r' || line.back() == u'\n')) line.pop_back();
        if (!line.empty() && line.size() <= kRemovalLineMaxChars) keys.push_back(line);
        line.clear();
    };
    // From the second character on; an odd last byte is no character.
    for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
        // Low byte first: the bytes 0x41 0x00 give u'A'.
        const auto c = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
        line += c;
        if (c == u'\n') finishLine();
    }
    // The last line needs no closing line feed to count.
    finishLine();
    return keys;
}

void applyRemovalList(ce::Device& device, std::u16string_view listPath) {
    const auto host = ce::toHostPath(device.root(), listPath);
    if (!host) return;
    std::ifstream in(*host, std::ios::binary);
    if (!in) return;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const auto keys = parseRemovalList(bytes);
    // An empty list never opens the registry.
    if (keys.empty()) return;
    auto registry = device.registry();
    if (!registry) return;
    // Delete results are ignored, so one key that fails does not stop the rest.
    for (const auto& key : keys) (void)(*registry)->deleteKey(ce::RegRoot::CurrentUser, key);
}

}  // namespace orlavo::setup
