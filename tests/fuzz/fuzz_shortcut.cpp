// The start-up shortcut "%d#\"%s\"" on arbitrary bytes, from both sides: the device reads every
// shortcut of the start-up folder at boot, and the setup library writes "QuillonCheck.lnk".
//
// A text the reader accepts names an absolute device path without quotes or control characters,
// and the writer's text for that target reads back as the same target. Every target the writer
// may be given (an absolute path the reader's rules allow) must survive writing and reading.
#include <string>

#include "device/service/startup_shortcut.h"
#include "fuzz_support.h"
#include "install/setup/startup_shortcut.h"
#include "platform/base/text.h"

namespace {

bool isAllowedTarget(std::u16string_view target) {
    if (target.empty() || target.front() != u'\\') return false;
    for (const char16_t c : target) {
        if (c == u'"' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orlavo::device::parseStartupShortcut;
    using orlavo::setup::shortcutText;
    const std::string_view text = orlavo::fuzz::asChars({data, size});

    if (const auto target = parseStartupShortcut(text)) {
        FUZZ_CHECK(isAllowedTarget(*target));
        FUZZ_CHECK(parseStartupShortcut(shortcutText(*target)) == target);
    }

    // The same bytes as a target the setup library writes. A device path is text of the host's
    // file system, so one that does not survive UTF-8 names no file and is never written.
    const std::u16string target = ce::toUtf16(text);
    if (isAllowedTarget(target) && ce::toUtf8(target) == text && target.size() + 2 <= 9999) {
        FUZZ_CHECK(parseStartupShortcut(shortcutText(target)) == target);
    }
    return 0;
}
