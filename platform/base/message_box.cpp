#include "platform/base/message_box.h"

#include <cstdio>
#include <string>

#include "platform/base/text.h"

namespace ce {

int messageBox(const void* /*parent*/, std::u16string_view text, std::u16string_view caption,
               std::uint32_t /*style*/) {
    // One write, so that boxes of processes sharing the output never interleave.
    const std::string line = toUtf8(caption) + ": " + toUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return kMessageBoxResultOk;
}

}  // namespace ce
