#include "platform/files/module_path.h"

#include <link.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/files/device_path.h"

namespace ce {

namespace fs = std::filesystem;

namespace {

std::optional<std::u16string> devicePathOfHostFile(const fs::path& file) {
    const auto root = deviceRootOf(file);
    if (!root) return std::nullopt;
    return toDevicePath(*root, file);
}

std::optional<fs::path> ownExecutable() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return self;
}

struct AddressSearch {
    std::uintptr_t address = 0;
    bool found = false;
    bool isProgram = false;
    fs::path file;
};

int findObjectOf(dl_phdr_info* info, std::size_t, void* data) {
    auto* search = static_cast<AddressSearch*>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        if (search->address >= start && search->address < start + segment.p_memsz) {
            search->found = true;
            // The program itself is listed with an empty name.
            search->isProgram = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
            if (!search->isProgram) search->file = info->dlpi_name;
            return 1;
        }
    }
    return 0;
}

}  // namespace

std::optional<std::u16string> modulePath() {
    const auto self = ownExecutable();
    if (!self) return std::nullopt;
    return devicePathOfHostFile(*self);
}

std::optional<fs::path> loadedFileOf(const void* address) {
    AddressSearch search;
    search.address = reinterpret_cast<std::uintptr_t>(address);
    dl_iterate_phdr(findObjectOf, &search);
    if (!search.found) return std::nullopt;
    if (search.isProgram) return ownExecutable();
    // The loader keeps a library's name as it was given: a path relative to the working folder of
    // that moment, or the /proc/self/fd entry a library was loaded through. Either resolves to the
    // real file while it is loaded (and, for a relative name, while the working folder is the
    // same: the engine resolves its own at load). A name without any "/" is one the loader made
    // up (the vDSO) and names no file.
    if (search.file.native().find('/') == std::string::npos) return std::nullopt;
    std::error_code ec;
    fs::path real = fs::canonical(search.file, ec);
    if (ec) return std::nullopt;
    return real;
}

std::optional<std::u16string> modulePathOf(const void* address) {
    const auto file = loadedFileOf(address);
    if (!file) return std::nullopt;
    return devicePathOfHostFile(*file);
}

}  // namespace ce
