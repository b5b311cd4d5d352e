#include "core/language_load.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#include "platform/files/device_path.h"
#include "platform/files/file_open.h"
#include "platform/store/locale.h"

namespace orlavo {

namespace {

// The whole file; nullopt when a read fails or memory runs out.
std::optional<std::string> readAllBytes(int fd) {
    try {
        std::string bytes;
        char chunk[16 * 1024];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return std::nullopt;
            if (got == 0) return bytes;
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace

bool loadLanguageTable(StringTable& table, const ce::DeviceRoot& device, ce::Registry& registry,
                       std::u16string_view moduleFolder) {
    table.clear();
    // Only a regular file: anything else in its place (a FIFO) would stall the program.
    const ce::UniqueFd fd =
        ce::openDeviceFile(device, ce::joinPath(moduleFolder, kLanguageFile), O_RDONLY);
    if (!fd) return false;
    const auto bytes = readAllBytes(fd.get());
    if (!bytes) return false;
    return table.loadFromBytes(*bytes, ce::localeLanguageName(registry));
}

}  // namespace orlavo
