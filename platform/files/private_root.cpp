#include "platform/files/private_root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ce {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;

// The entries at the top of a root. This system never leaves them open to others, so when one of
// them (or the root) is, the root was made or opened up by hand or by an older version, and all of
// it is looked at. A root closed at the top keeps everything below it from others anyway.
constexpr const char* kTopEntries[] = {
    "fs", "device.db", "device.db-wal", "device.db-shm", "device.db-journal", ".ipc", "device.key"};

std::string describe(int error) {
    return std::generic_category().message(error);
}

bool isOpenToOthers(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && (st.st_mode & kOthersBits);
}

bool closeMode(const fs::path& path, mode_t mode, bool& changed, std::string& error) {
    if ((mode & kOthersBits) == 0) return true;
    if (::chmod(path.c_str(), mode & 07777 & ~kOthersBits) != 0) {
        error = "cannot make " + path.string() + " private: " + describe(errno);
        return false;
    }
    changed = true;
    return true;
}

// Takes the group's and others' bits off every file and folder below `dir`. Links are left
// alone: their own mode means nothing, and chmod would act on what they point to.
bool closeTree(const fs::path& dir, bool& changed, std::string& error) {
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) {
            if (errno == ENOENT) continue;  // removed meanwhile (a database's side file)
            error = "cannot read " + it->path().string() + ": " + describe(errno);
            return false;
        }
        if (!S_ISLNK(st.st_mode) && !closeMode(it->path(), st.st_mode, changed, error)) {
            return false;
        }
    }
    if (ec) {
        error = "cannot read " + dir.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

void keepNewFilesPrivate() {
    // A stricter mask the process already has stays; the mask is never looser in between.
    const mode_t old = ::umask(kOthersBits);
    ::umask(old | kOthersBits);
}

Status claimDeviceRoot(const DeviceRoot& root) {
    const fs::path& dir = root.root();
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        const int err = errno;
        return Error::of(Errc::Io, "", "cannot read " + dir.string() + ": " + describe(err));
    }
    // By user id, not by trying to read: root may read anything, and must still not take over
    // another user's device.
    if (st.st_uid != ::geteuid()) {
        return Error::of(Errc::Refused, "",
                         dir.string() + " belongs to another user (uid " +
                             std::to_string(st.st_uid) +
                             "); a device root is used only by its owner");
    }
    keepNewFilesPrivate();

    bool open = (st.st_mode & kOthersBits) != 0;
    for (const char* name : kTopEntries) open = open || isOpenToOthers(dir / name);
    if (!open) return {};
    bool changed = false;
    std::string error;
    if (!closeMode(dir, st.st_mode, changed, error) || !closeTree(dir, changed, error)) {
        return Error::of(Errc::Io, "", error);
    }
    if (changed) {
        std::fprintf(stderr, "%s: tightened permissions of %s to owner-only\n",
                     program_invocation_short_name, dir.c_str());
    }
    return {};
}

}  // namespace ce
