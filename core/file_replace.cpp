#include "core/file_replace.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/file_io.h"

namespace orlavo {

namespace {

// A large store reaches the device while the rest of it is being written, so the sync at the end
// waits for little; a small one is synced at its end alone, as before.
constexpr std::uint64_t kWriteBackStep = 1 << 20;

// The new file keeps the permissions of the one it replaces; a first file is private to the user,
// as every file of a device is.
mode_t modeFor(const std::filesystem::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    return 0600;
}

void syncFolder(const std::filesystem::path& folder) {
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename is done and visible to every reader by now; a folder that cannot be flushed only
    // leaves its durability across a power loss open, so this does not fail the replace.
    if (dir) (void)::fsync(dir.get());
}

}  // namespace

bool replaceFile(const std::filesystem::path& target,
                 const std::function<bool(ByteWriter&)>& writeContent, std::uint64_t failAtWrite) {
    if (target.empty() || !target.has_filename()) return false;
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");

    // Built in steps: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + string.
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    std::string pattern = (folder / name).string();
    UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd) return false;
    const std::filesystem::path temp(pattern);

    bool ok = ::fchmod(fd.get(), modeFor(target)) == 0;
    if (ok) {
        FileWriter writer(std::move(fd));
        writer.failAtWrite(failAtWrite);
        writer.startWriteBackEvery(kWriteBackStep);
        ok = writeContent(writer) && !writer.failed() && writer.sync();
        ok = writer.close() && ok;
    }
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

}  // namespace orlavo
