#include "core/file_replace.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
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

ce::Status replaceFile(const std::filesystem::path& target,
                       const std::function<ce::Status(ByteWriter&)>& writeContent,
                       std::uint64_t failAtWrite, ReplaceDurability durability) {
    const bool durable = durability == ReplaceDurability::kDurable;
    const std::string what = target.string();
    if (target.empty() || !target.has_filename()) {
        return ce::Error::of(ce::Errc::Invalid, what, "no file is named");
    }
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");

    // Built in steps: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + string.
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    std::string pattern = (folder / name).string();
    UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd) return ce::Error::io(what, errno, "cannot create the new file in its folder");
    const std::filesystem::path temp(pattern);

    std::optional<ce::Error> failure;
    if (::fchmod(fd.get(), modeFor(target)) != 0) {
        failure = ce::Error::io(what, errno, "cannot set the permissions of the new file");
    } else {
        FileWriter writer(std::move(fd));
        writer.failAtWrite(failAtWrite);
        writer.startWriteBackEvery(kWriteBackStep);
        ce::Status written = writeContent(writer);
        // A failed write, sync or close is the system's cause, whatever the content made of it;
        // else the content's own refusal names the cause.
        if (writer.failed() || (written.ok() && !(durable ? writer.sync() : writer.flush()))) {
            written = ce::Error::io(what, writer.writeError(), "writing the new file failed");
        }
        if (!writer.close() && written.ok()) {
            written = ce::Error::io(what, writer.writeError(), "writing the new file failed");
        }
        if (!written.ok()) {
            failure = written.error();
            if (failure->what.empty()) failure->what = what;
        }
    }
    if (!failure && ::rename(temp.c_str(), target.c_str()) != 0) {
        failure = ce::Error::io(what, errno, "cannot put the new file in its place");
    }
    if (failure) {
        ::unlink(temp.c_str());
        return *failure;
    }
    if (durable) syncFolder(folder);
    return {};
}

}  // namespace orlavo
