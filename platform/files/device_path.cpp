#include "platform/files/device_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <memory>
#include <system_error>

#include "platform/base/text.h"

namespace ce {

namespace fs = std::filesystem;

namespace {

// Linux allows 40 links in one lookup; a longer chain is a loop.
constexpr int kMaxSymlinks = 40;

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The absolute path with every symbolic link resolved, like realpath(3), except that a missing
// tail is kept (made lexically normal). Dangling links are followed too, so that a file created
// through one is judged by where it would really land.
std::optional<fs::path> resolveHostPath(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return std::nullopt;

    std::deque<fs::path> pending;
    for (const auto& part : absolute.relative_path()) pending.push_back(part);
    fs::path resolved = "/";
    int links = 0;
    while (!pending.empty()) {
        const fs::path part = pending.front();
        pending.pop_front();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            resolved = resolved.parent_path();
            continue;
        }
        const fs::path candidate = resolved / part;
        struct stat st {};
        if (lstat(candidate.c_str(), &st) != 0) {
            // Nothing below a missing entry exists, so the rest resolves lexically.
            fs::path rest = candidate;
            for (const auto& p : pending) rest /= p;
            return rest.lexically_normal();
        }
        if (!S_ISLNK(st.st_mode)) {
            resolved = candidate;
            continue;
        }
        if (++links > kMaxSymlinks) return std::nullopt;
        const fs::path target = fs::read_symlink(candidate, ec);
        if (ec) return std::nullopt;
        if (target.is_absolute()) resolved = "/";
        const fs::path targetParts = target.relative_path();
        pending.insert(pending.begin(), targetParts.begin(), targetParts.end());
    }
    return resolved;
}

// True when `path` is `folder` or lies below it; both already resolved and normal.
bool isWithin(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator of the folder
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

// The host name of the entry in `folder` that the device name `name` matches: the exact spelling
// if it exists, else the first (in byte order) entry equal without regard to case.
std::optional<std::string> matchEntry(const fs::path& folder, std::u16string_view name,
                                      const std::string& exact) {
    struct stat st {};
    if (lstat((folder / exact).c_str(), &st) == 0) return exact;
    DirHandle dir(opendir(folder.c_str()));
    if (!dir) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view hostName(entry->d_name);
        if (equalsIgnoreCase(toUtf16(hostName), name) && (!best || hostName < *best)) {
            best = std::string(hostName);
        }
    }
    return best;
}

bool isValidComponent(std::u16string_view name) {
    if (name == u"." || name == u"..") return false;
    if (name.find(u'\0') != std::u16string_view::npos) return false;
    if (name.find(u'/') != std::u16string_view::npos) return false;
    // A name that does not survive the trip to UTF-8 (an unpaired surrogate) would alias another.
    return toUtf16(toUtf8(name)) == name;
}

}  // namespace

bool isDeviceRoot(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder / "fs", ec) && fs::is_regular_file(folder / "device.db", ec);
}

std::optional<DeviceRoot> deviceRootOf(const fs::path& hostPath) {
    const auto resolved = resolveHostPath(hostPath);
    if (!resolved) return std::nullopt;
    for (fs::path folder = *resolved; folder.has_relative_path(); folder = folder.parent_path()) {
        if (folder.filename() == "fs" && isDeviceRoot(folder.parent_path())) {
            return DeviceRoot(folder.parent_path());
        }
    }
    return std::nullopt;
}

namespace {

struct Mapped {
    fs::path host;      // as matched, links kept
    fs::path resolved;  // every link resolved
    fs::path fsDir;     // fs/ with every link resolved
};

std::optional<Mapped> mapDevicePath(const DeviceRoot& root, std::u16string_view devicePath) {
    if (devicePath.empty() || devicePath.front() != kPathSeparator) return std::nullopt;
    const auto fsDir = resolveHostPath(root.fsDir());
    if (!fsDir) return std::nullopt;

    fs::path host = root.fsDir();
    bool parentExists = true;  // once a component is missing, nothing below it can match
    std::size_t start = 1;
    while (start <= devicePath.size()) {
        std::size_t end = devicePath.find(kPathSeparator, start);
        if (end == std::u16string_view::npos) end = devicePath.size();
        const std::u16string_view name = devicePath.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        if (!isValidComponent(name)) return std::nullopt;
        std::string hostName = toUtf8(name);
        if (parentExists) {
            if (auto match = matchEntry(host, name, hostName)) {
                hostName = std::move(*match);
            } else {
                parentExists = false;
            }
        }
        host /= hostName;
    }

    auto resolved = resolveHostPath(host);
    if (!resolved || !isWithin(*resolved, *fsDir)) return std::nullopt;
    return Mapped{std::move(host), std::move(*resolved), *fsDir};
}

}  // namespace

std::optional<fs::path> toHostPath(const DeviceRoot& root, std::u16string_view devicePath) {
    auto mapped = mapDevicePath(root, devicePath);
    if (!mapped) return std::nullopt;
    return std::move(mapped->host);
}

std::optional<ResolvedDevicePath> resolveDevicePath(const DeviceRoot& root,
                                                    std::u16string_view devicePath) {
    auto mapped = mapDevicePath(root, devicePath);
    if (!mapped) return std::nullopt;
    fs::path below = mapped->resolved.lexically_relative(mapped->fsDir);
    if (below == ".") below.clear();
    return ResolvedDevicePath{std::move(mapped->fsDir), std::move(below)};
}

std::optional<std::u16string> toDevicePath(const DeviceRoot& root, const fs::path& hostPath) {
    const auto fsDir = resolveHostPath(root.fsDir());
    const auto resolved = resolveHostPath(hostPath);
    if (!fsDir || !resolved || !isWithin(*resolved, *fsDir)) return std::nullopt;

    std::u16string result;
    const fs::path relative = resolved->lexically_relative(*fsDir);
    for (const auto& part : relative) {
        if (part.empty() || part == ".") continue;
        const std::u16string name = toUtf16(part.native());
        if (name.find(kPathSeparator) != std::u16string::npos || toUtf8(name) != part.native()) {
            return std::nullopt;
        }
        result += kPathSeparator;
        result += name;
    }
    return result.empty() ? std::u16string(1, kPathSeparator) : result;
}

std::optional<std::u16string> programPath(std::u16string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.front() == kPathSeparator) return std::u16string(name);
    if (name.find(kPathSeparator) != std::u16string_view::npos) return std::nullopt;
    return joinPath(u"\\Windows", name);
}

std::u16string parentFolder(std::u16string_view path) {
    const std::size_t last = path.rfind(kPathSeparator);
    if (last == std::u16string_view::npos) return {};
    return std::u16string(path.substr(0, last + 1));
}

std::u16string lastComponent(std::u16string_view path) {
    if (!path.empty() && path.back() == kPathSeparator) path.remove_suffix(1);
    const std::size_t last = path.rfind(kPathSeparator);
    return std::u16string(last == std::u16string_view::npos ? path : path.substr(last + 1));
}

std::u16string joinPath(std::u16string_view folder, std::u16string_view name) {
    std::u16string result(folder);
    if (!result.empty() && result.back() == kPathSeparator) result.pop_back();
    if (!name.empty() && name.front() == kPathSeparator) name.remove_prefix(1);
    result += kPathSeparator;
    result += name;
    return result;
}

}  // namespace ce
