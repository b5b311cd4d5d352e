/*
 * Splits the help viewer's command line into a device path and an anchor. programPath turns what
 * remains of the path into the device path, and nullopt comes back when it fails or the path is
 * empty.
 */
#include "device/help/help_target.h"

#include "platform/base/text.h"
#include "platform/files/device_path.h"

namespace orlavo::device {

std::optional<HelpTarget> parseHelpCommandLine(std::u16string_view line) {
    std::u16string text(line);
    ce::trimBlanks(text);
    HelpTarget target;
    std::u16string path;
    if (!text.empty() && text.front() == u'"') {
        // "\folder with blanks\file.htm"#anchor, or the anchor inside the quotes.
        const std::size_t close = text.find(u'"', 1);
        path = text.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1);
        // Text after the closing quote is kept, so "\My Help\a.htm"#top becomes \My
        // Help\a.htm#top. With no closing quote, the rest of the line is the path.
        if (close != std::u16string::npos) path += text.substr(close + 1);
    } else {
        path = text;
    }
    const std::size_t lastFolder = path.rfind(ce::kPathSeparator);
    // Searching from the last separator keeps a "#" in a folder name out of the anchor.
    const std::size_t hash = path.find(u'#', lastFolder == std::u16string::npos ? 0 : lastFolder);
    if (hash != std::u16string::npos) {
        target.anchor = path.substr(hash + 1);
        path.erase(hash);
    }
    ce::trimBlanks(path);
    if (path.empty()) return std::nullopt;
    const auto devicePath = ce::programPath(path);
    if (!devicePath) return std::nullopt;
    target.devicePath = *devicePath;
    return target;
}

}  // namespace orlavo::device
