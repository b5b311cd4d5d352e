/*
 * Carries out the platform's file operations on device paths. Each operation maps its path with
 * toHostPath, which refuses paths that leave fs/, and then uses plain POSIX calls on the host
 * path. Attributes come from stat data through attributesOf. Listings filter and sort readdir
 * results, and matching upper-cases both sides before the backtracking matcher runs. copyFile
 * writes a temporary file beside the target and renames it into place.
 */
#include "platform/files/device_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/base/fd_io.h"
#include "platform/base/text.h"
#include "platform/base/unique_fd.h"
#include "platform/files/device_path.h"

namespace ce {

namespace fs = std::filesystem;

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Example: a folder ".cache" with mode 0700 gives Directory|Hidden = 0x12, a 0444 file gives
// ReadOnly = 0x01, and a plain 0644 file sets no bit and falls back to Normal 0x80, which is never
// combined with another bit.
std::uint32_t attributesOf(const struct stat& st, std::string_view hostName) {
    std::uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= kFileAttributeDirectory;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= kFileAttributeReadOnly;
    if (!hostName.empty() && hostName.front() == '.') attributes |= kFileAttributeHidden;
    return attributes == 0 ? kFileAttributeNormal : attributes;
}

// Wildcard match on upper-cased text; "*" backtracks to its last position only, which is enough
// because a later "*" can absorb anything an earlier one could.
bool matchUpper(std::u16string_view pattern, std::u16string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::u16string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        // Example: "A*C" against "ABXC". 'A' matches, then '*' records starP=1, starN=1. 'B' and
        // then 'X' fail against 'C', and each failure backtracks with the star absorbing one more
        // character. Then 'C' matches, and p reaches the end.
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

}  // namespace

std::optional<std::uint32_t> fileAttributes(const DeviceRoot& root, std::u16string_view path) {
    const auto host = toHostPath(root, path);
    if (!host) return std::nullopt;
    struct stat st {};
    // stat follows a final link, so a link reports its target's attributes; toHostPath has already
    // checked that the target stays in fs/.
    if (stat(host->c_str(), &st) != 0) return std::nullopt;
    return attributesOf(st, host->filename().native());
}

bool createFolders(const DeviceRoot& root, std::u16string_view path) {
    const auto host = toHostPath(root, path);
    if (!host) return false;
    std::error_code ec;
    fs::create_directories(*host, ec);
    return fs::is_directory(*host, ec);
}

bool removeFolder(const DeviceRoot& root, std::u16string_view path) {
    const auto host = toHostPath(root, path);
    // fs/ itself is the device's root folder and is never removed.
    if (!host || *host == root.fsDir()) return false;
    // rmdir fails on a folder that is not empty, which is how "only if empty" is kept.
    return rmdir(host->c_str()) == 0;
}

bool deleteFile(const DeviceRoot& root, std::u16string_view path) {
    const auto host = toHostPath(root, path);
    if (!host) return false;
    struct stat st {};
    // lstat does not follow links, so a link to a folder counts as a file and the link itself is
    // unlinked.
    if (lstat(host->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(host->c_str()) == 0;
}

bool copyFile(const DeviceRoot& root, std::u16string_view from, std::u16string_view to) {
    const auto source = toHostPath(root, from);
    const auto target = toHostPath(root, to);
    if (!source || !target) return false;

    UniqueFd in(open(source->c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.get() < 0 || fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    struct stat targetStat {};
    // A folder at the target is refused here, since a file cannot be renamed over it.
    if (stat(target->c_str(), &targetStat) == 0 && S_ISDIR(targetStat.st_mode)) return false;

    // The temporary name starts with "." and lies in the target's folder, so the rename stays on
    // one file system; mkostemp fills in the six X's and creates the file new.
    std::string temp = (target->parent_path() / ("." + target->filename().native() + ".XXXXXX"));
    UniqueFd out(mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0) return false;
    // Only the owner's permission bits carry over, and the close is part of the chain. On any
    // failure the temporary file is removed and the target is left as it was.
    const bool copied = copyBytes(in.get(), out.get()) &&
                        fchmod(out.get(), st.st_mode & S_IRWXU) == 0 && out.close() &&
                        rename(temp.c_str(), target->c_str()) == 0;
    if (!copied) unlink(temp.c_str());
    return copied;
}

std::vector<FileEntry> findFiles(const DeviceRoot& root, std::u16string_view folder,
                                 std::u16string_view pattern) {
    std::vector<FileEntry> entries;
    const auto host = toHostPath(root, folder);
    if (!host) return entries;
    std::unique_ptr<DIR, DirCloser> dir(opendir(host->c_str()));
    if (!dir) return entries;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view hostName(entry->d_name);
        if (hostName == "." || hostName == "..") continue;
        std::u16string name = toUtf16(hostName);
        // A host name that does not survive the trip through UTF-16, or that holds "\", cannot be
        // written as a device name and is skipped.
        if (toUtf8(name) != hostName || name.find(kPathSeparator) != std::u16string::npos ||
            !matchesWildcard(pattern, name)) {
            continue;
        }
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW lets a link be recognised first and then judged through toHostPath.
        if (fstatat(dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            // A link is listed like its target, and only when that stays inside the device.
            const auto target = toHostPath(root, joinPath(folder, name));
            if (!target || stat(target->c_str(), &st) != 0) continue;
        }
        entries.push_back({std::move(name), attributesOf(st, hostName)});
    }
    // Case-insensitive order. Names equal once upper-cased, such as "a" and "A", fall back to
    // their code units, so the order is always the same.
    std::sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) {
        const std::u16string upperA = toUpper(a.name);
        const std::u16string upperB = toUpper(b.name);
        return upperA != upperB ? upperA < upperB : a.name < b.name;
    });
    return entries;
}

bool matchesWildcard(std::u16string_view pattern, std::u16string_view name) {
    const std::u16string upperPattern = toUpper(pattern);
    const std::u16string upperName = toUpper(name);
    if (matchUpper(upperPattern, upperName)) return true;
    // Example: "*.*" is retried as "*" and matches "README"; "FOO.*" is retried as "FOO" and
    // matches "foo".
    const std::u16string_view anyExtension = u".*";
    return upperPattern.ends_with(anyExtension) &&
           matchUpper(std::u16string_view(upperPattern).substr(0, upperPattern.size() - 2),
                      upperName);
}

}  // namespace ce
