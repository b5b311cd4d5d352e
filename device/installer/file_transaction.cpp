/*
 * Carries out FileTransaction with POSIX calls on the host tree below the device root. stage()
 * writes each source into a hidden mkostemp file beside its target and records an Entry. commit()
 * gives any existing target a second hidden name by hard link, then renames the copy over it.
 * rollback() walks the entries newest first, using each Entry's committed flag and kept path to
 * rename old files back or unlink new files and temporaries, then removes the folders it made,
 * deepest first. finish() and rollback() both set finished_, so the destructor's rollback does
 * nothing after either.
 */
#include "device/installer/file_transaction.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/base/fd_io.h"
#include "platform/base/text.h"
#include "platform/base/unique_fd.h"
#include "platform/files/device_path.h"

namespace orlavo::device {

namespace fs = std::filesystem;

namespace {

// A new, empty hidden file beside `host` (".<name>.<kind>.XXXXXX"), open for writing.
ce::UniqueFd hiddenFileBeside(const fs::path& host, const char* kind, fs::path& name) {
    // mkostemp replaces the trailing XXXXXX in this buffer and creates the file exclusively, so
    // `name` is set only when a file was really made.
    std::string pattern =
        host.parent_path() / ("." + host.filename().native() + "." + kind + ".XXXXXX");
    ce::UniqueFd fd(mkostemp(pattern.data(), O_CLOEXEC));
    if (fd) name = pattern;
    return fd;
}

// A second name for the existing file `host`, beside it.
ce::Result<fs::path> secondName(const fs::path& host) {
    // Between unlinking the reserved name and linking, another process may take it; each EEXIST
    // reserves a fresh name, up to 100 tries.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path name;
        // The error names no path; commit() puts the target into the message using only its
        // sysErrno.
        if (!hiddenFileBeside(host, "old", name)) return ce::Error::io("", errno);
        // The reserved name only picked a free one; the link takes its place.
        ::unlink(name.c_str());
        if (::link(host.c_str(), name.c_str()) == 0) return name;
        if (errno != EEXIST) return ce::Error::io("", errno);
    }
    return ce::Error::io("", EEXIST);
}

ce::Error failure(std::u16string_view target, int err, const char* what) {
    return ce::Error::io(ce::toUtf8(target), err, what);
}

}  // namespace

FileTransaction::~FileTransaction() {
    rollback();
}

ce::Status FileTransaction::makeFolders(std::u16string_view folder) {
    const auto host = ce::toHostPath(root_, folder);
    if (!host) {
        return ce::Error::of(ce::Errc::Refused, ce::toUtf8(folder), "not a folder of the device");
    }
    // For the fs root itself this yields ".", which the loop skips, so nothing is made.
    const fs::path below = host->lexically_relative(root_.fsDir());
    fs::path path = root_.fsDir();
    for (const fs::path& name : below) {
        if (name == ".") continue;
        path /= name;
        // Only folders made here are recorded, so rollback never removes a folder that existed
        // before.
        if (::mkdir(path.c_str(), 0777) == 0) {
            madeFolders_.push_back(path);
            continue;
        }
        const int err = errno;
        struct stat st {};
        if (err != EEXIST) return failure(folder, err, "cannot make the folder");
        // EEXIST is accepted only when the name is a folder; a file in the way is reported as
        // ENOTDIR.
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return failure(folder, ENOTDIR, "cannot make the folder");
        }
    }
    return {};
}

ce::Status FileTransaction::stage(const fs::path& source, std::u16string_view target) {
    // Separator 0 means the target sits in the device root, e.g. "\a.txt", which needs no folder;
    // "\Program Files\Orlavo\a.exe" makes "\Program Files\Orlavo".
    const std::size_t separator = target.rfind(u'\\');
    if (separator != std::u16string_view::npos && separator > 0) {
        if (ce::Status made = makeFolders(target.substr(0, separator)); !made) return made;
    }
    const auto host = ce::toHostPath(root_, target);
    // The device root itself cannot be replaced by a file.
    if (!host || *host == root_.fsDir()) {
        return ce::Error::of(ce::Errc::Refused, ce::toUtf8(target), "not a file of the device");
    }
    ce::UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!in || ::fstat(in.get(), &st) != 0) return ce::Error::io(source.string(), errno);
    if (!S_ISREG(st.st_mode)) return ce::Error::io(source.string(), EISDIR);

    Entry entry{std::u16string(target), *host, {}, {}, false};
    ce::UniqueFd out = hiddenFileBeside(*host, "new", entry.temp);
    if (!out) return failure(target, errno, "cannot write a copy beside it");
    // Only the owner's bits: a device's files, its programs too, are private to its owner.
    int err = 0;
    // The calls short-circuit, so errno is the one from the first that failed; close() is checked
    // too so late write errors are caught.
    if (!ce::copyBytes(in.get(), out.get()) || ::fchmod(out.get(), st.st_mode & S_IRWXU) != 0 ||
        !out.close()) {
        err = errno;
    }
    if (err != 0) {
        ::unlink(entry.temp.c_str());
        return failure(target, err, "cannot write a copy beside it");
    }
    entries_.push_back(std::move(entry));
    return {};
}

ce::Status FileTransaction::commit(Entry& entry) {
    struct stat st {};
    // lstat examines the target entry itself, not whatever a link there points to.
    if (::lstat(entry.host.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return failure(entry.target, EISDIR, "cannot put a file there");
        auto kept = secondName(entry.host);
        if (!kept) return failure(entry.target, kept.error().sysErrno, "cannot keep the old file");
        entry.kept = std::move(*kept);
    } else if (errno != ENOENT) {
        return failure(entry.target, errno, "cannot put a file there");
    }
    // rename replaces the target in one step; the old file lives on under the kept name.
    if (::rename(entry.temp.c_str(), entry.host.c_str()) != 0) {
        const int err = errno;
        // The old file still holds the target name, so its second name is dropped; the entry stays
        // uncommitted and rollback removes its temporary.
        if (!entry.kept.empty()) ::unlink(entry.kept.c_str());
        entry.kept.clear();
        return failure(entry.target, err, "cannot put a file there");
    }
    entry.committed = true;
    return {};
}

// Already committed entries are skipped, so commit() can be called again after more stages; the
// first failure stops the loop.
ce::Status FileTransaction::commit() {
    for (Entry& entry : entries_) {
        if (entry.committed) continue;
        if (ce::Status done = commit(entry); !done) return done;
    }
    return {};
}

void FileTransaction::finish() {
    for (const Entry& entry : entries_) {
        if (!entry.committed) ::unlink(entry.temp.c_str());
        // Dropping the second name removes the old file's data unless another name or an open
        // descriptor holds it.
        if (!entry.kept.empty()) ::unlink(entry.kept.c_str());
    }
    entries_.clear();
    madeFolders_.clear();
    finished_ = true;
}

void FileTransaction::rollback() {
    if (finished_) return;
    // Reverse order undoes the steps opposite to how they were done; a committed entry without a
    // kept name was a new file and is removed.
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if (!entry->committed) {
            ::unlink(entry->temp.c_str());
        } else if (!entry->kept.empty()) {
            ::rename(entry->kept.c_str(), entry->host.c_str());
        } else {
            ::unlink(entry->host.c_str());
        }
    }
    // rmdir removes only empty folders; going newest first empties children before their parents.
    for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder) {
        ::rmdir(folder->c_str());
    }
    entries_.clear();
    madeFolders_.clear();
    finished_ = true;
}

}  // namespace orlavo::device
