#include "install/setup/startup_shortcut.h"

#include "core/file_replace.h"
#include "core/text_format.h"
#include "platform/files/device_path.h"
#include "platform/base/text.h"

namespace orlavo::setup {

std::string shortcutText(std::u16string_view target) {
    const std::u16string quoted = u"\"" + std::u16string(target) + u"\"";
    // The device's ANSI code page is UTF-8, as the host's, so every path keeps its characters.
    return ce::toUtf8(formatText(u"%d#%s", {quoted.size(), quoted}));
}

bool writeShortcut(const ce::DeviceRoot& root, std::u16string_view shortcut,
                   std::u16string_view target) {
    const auto host = ce::toHostPath(root, shortcut);
    if (!host) return false;
    const std::string text = shortcutText(target);
    // A failed write fails the writer, which the replace reports.
    return replaceFile(*host,
                       [&](ByteWriter& out) {
                           (void)out.write(text.data(), text.size());
                           return ce::Status{};
                       })
        .ok();
}

}  // namespace orlavo::setup
