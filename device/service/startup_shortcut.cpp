/*
 * Finds the boot programs. startupTargets() reads each *.lnk file of the startup folder, skipping
 * directories, and keeps the path that parseStartupShortcut() finds in it. A file that cannot be
 * read, is over 4096 bytes or does not parse is skipped.
 */
#include "device/service/startup_shortcut.h"

#include <fstream>

#include "platform/files/device_files.h"
#include "platform/files/device_path.h"
#include "platform/base/text.h"

namespace orlavo::device {

namespace {

// A shortcut names one path; anything larger is not a shortcut of ours.
constexpr std::size_t kMaxShortcutBytes = 4096;
// Up to four digits: more than any device path has characters.
constexpr std::size_t kMaxCountDigits = 4;

std::optional<std::string> readSmallFile(const ce::DeviceRoot& root, std::u16string_view path) {
    const auto host = ce::toHostPath(root, path);
    if (!host) return std::nullopt;
    std::ifstream in(*host, std::ios::binary);
    if (!in) return std::nullopt;
    // One byte more than the limit is read, so that a file that is too large shows as got >
    // kMaxShortcutBytes.
    std::string text(kMaxShortcutBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > kMaxShortcutBytes) return std::nullopt;
    text.resize(got);
    return text;
}

}  // namespace

std::optional<std::u16string> parseStartupShortcut(std::string_view text) {
    if (text.ends_with("\r\n")) {
        text.remove_suffix(2);
    } else if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    const auto hash = text.find('#');
    // A '#' at 0 means no digits; one past position 4 means more than four.
    if (hash == std::string_view::npos || hash == 0 || hash > kMaxCountDigits) return std::nullopt;
    std::size_t count = 0;
    for (const char c : text.substr(0, hash)) {
        if (c < '0' || c > '9') return std::nullopt;
        // Four digits at most, so count stays at or below 9999.
        count = count * 10 + static_cast<std::size_t>(c - '0');
    }
    const std::string_view quoted = text.substr(hash + 1);
    const std::u16string wide = ce::toUtf16(quoted);
    // A UTF-8 round trip that changes the text means bytes were replaced.
    if (ce::toUtf8(wide) != quoted) return std::nullopt;  // not UTF-8: replaced characters
    // The count is in UTF-16 units, both quotes included: `19#"\Windows\calc.exe"` has 17 path
    // units plus 2 quotes. A size of at least 3 keeps the target non-empty, so front() below is
    // valid.
    if (wide.size() != count || wide.size() < 3 || wide.front() != u'"' || wide.back() != u'"') {
        return std::nullopt;
    }
    std::u16string target = wide.substr(1, wide.size() - 2);
    // Only an absolute device path is accepted.
    if (target.front() != ce::kPathSeparator) return std::nullopt;
    for (const char16_t c : target) {
        if (c == u'"' || c < 0x20 || c == 0x7F) return std::nullopt;
    }
    return target;
}

std::vector<std::u16string> startupTargets(const ce::DeviceRoot& root) {
    std::vector<std::u16string> targets;
    for (const auto& entry : ce::findFiles(root, kStartupFolder, u"*.lnk")) {
        if ((entry.attributes & ce::kFileAttributeDirectory) != 0) continue;
        const auto text = readSmallFile(root, ce::joinPath(kStartupFolder, entry.name));
        if (!text) continue;
        if (auto target = parseStartupShortcut(*text)) targets.push_back(std::move(*target));
    }
    return targets;
}

}  // namespace orlavo::device
