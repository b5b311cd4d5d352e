/*
 * Parses package manifests line by line. A Parser counts every line, dispatches "setup" and "file"
 * entries, checks sources as relative package paths and targets as token-prefixed device paths,
 * and rejects a repeated target. finish() then requires one setup line. readPackageManifest reads
 * the whole file before parsing, and checkPackageFiles later checks that each listed source is a
 * regular file. Errors name "<manifest> line N" as their subject.
 */
#include "device/installer/package_manifest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/base/regular_file.h"
#include "platform/base/text.h"

namespace orlavo::device {

namespace fs = std::filesystem;

namespace {

// The backslash is missing on purpose: it separates names and is split on before this check.
constexpr std::u16string_view kForbiddenInNames = u"/:*?\"<>|";

// Always at least one field: "a\t\tb" gives "a", "", "b", and a trailing tab gives an empty last
// field, which makes the field count wrong.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

bool hasControlCharacter(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// A file of the package folder: relative, and every name of it a real one.
std::optional<fs::path> packageSource(std::string_view text) {
    // A leading "/" would make the path absolute, so it is rejected.
    if (text.empty() || text.front() == '/' || hasControlCharacter(text)) return std::nullopt;
    fs::path source;
    // Using "<=" lets a trailing or doubled "/" yield an empty name, so "bin/" and "a//b" are
    // rejected.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t slash = text.find('/', start);
        if (slash == std::string_view::npos) slash = text.size();
        const std::string_view name = text.substr(start, slash - start);
        // Without ".." no name climbs out of the package folder lexically.
        if (name.empty() || name == "." || name == "..") return std::nullopt;
        source /= std::string(name);
        start = slash + 1;
    }
    return source;
}

struct Target {
    std::u16string below;
    TargetBase base;
};

// "%InstallDir%\a\b" -> "a\b" below the installation folder, "%Windows%\a" -> "a" below
// "\Windows": a path whose names are usable device names.
std::optional<Target> installTarget(std::u16string_view text) {
    TargetBase base = TargetBase::InstallDir;
    std::u16string_view token;
    for (const auto& [candidate, itsBase] : {std::pair{kInstallDirToken, TargetBase::InstallDir},
                                             std::pair{kWindowsToken, TargetBase::Windows}}) {
        // The size test needs at least one character after the backslash, so "%Windows%\" alone is
        // rejected; "%installdir%\a" matches regardless of case.
        if (text.size() > candidate.size() + 1 &&
            ce::equalsIgnoreCase(text.substr(0, candidate.size()), candidate) &&
            text[candidate.size()] == u'\\') {
            token = candidate;
            base = itsBase;
        }
    }
    if (token.empty()) return std::nullopt;
    const std::u16string_view below = text.substr(token.size() + 1);
    // As with sources, an empty name from "a\\b" or a trailing "\" fails the target.
    for (std::size_t start = 0; start <= below.size();) {
        std::size_t separator = below.find(u'\\', start);
        if (separator == std::u16string_view::npos) separator = below.size();
        const std::u16string_view name = below.substr(start, separator - start);
        if (name.empty() || name == u"." || name == u"..") return std::nullopt;
        for (const char16_t c : name) {
            // Checked per UTF-16 unit: non-ASCII names pass, while control characters and the
            // listed ones fail.
            if (c < 0x20 || c == 0x7F || kForbiddenInNames.find(c) != std::u16string_view::npos) {
                return std::nullopt;
            }
        }
        start = separator + 1;
    }
    return Target{std::u16string(below), base};
}

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

class Parser {
  public:
    explicit Parser(const fs::path& file) { manifest_.file = file; }

    ce::Status line(std::string_view text) {
        // Blank and comment lines are counted too, so the numbers in errors match the file's
        // lines.
        ++number_;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (text.empty() || text.front() == '#') return {};
        // A line that changes on its round trip through UTF-16 is taken as not UTF-8.
        if (ce::toUtf8(ce::toUtf16(text)) != text) return invalid("not UTF-8 text");
        const std::vector<std::string_view> fields = fieldsOf(text);
        // fields[0] exists because fieldsOf never returns an empty list.
        if (fields[0] == "setup") return setup(fields);
        if (fields[0] == "file") return file(fields);
        return invalid("unknown entry " + inQuotes(fields[0]) +
                       " (an entry is \"setup\" or \"file\" and its fields, separated by tabs)");
    }

    ce::Result<PackageManifest> finish() && {
        // Line numbers start at 1, so 0 means no setup line was seen.
        if (setupLine_ == 0) {
            return ce::Error::of(ce::Errc::Invalid, manifest_.file.string(),
                                 "no \"setup\" line names the setup library");
        }
        return std::move(manifest_);
    }

  private:
    ce::Status setup(const std::vector<std::string_view>& fields) {
        if (fields.size() != 2) return invalid("\"setup\" takes one field, the setup library");
        if (setupLine_ != 0) {
            return invalid("a second \"setup\" line (the first is line " +
                           std::to_string(setupLine_) + ")");
        }
        const auto source = packageSource(fields[1]);
        if (!source) return badSource(fields[1]);
        setupLine_ = number_;
        // The setup library gets an empty target and the default base; it is copied only through
        // its own "file" line.
        manifest_.setupLibrary = PackageFile{*source, u"", number_};
        return {};
    }

    ce::Status file(const std::vector<std::string_view>& fields) {
        if (fields.size() != 3) {
            return invalid("\"file\" takes two fields, the package's file and its target");
        }
        const auto source = packageSource(fields[1]);
        if (!source) return badSource(fields[1]);
        const auto target = installTarget(ce::toUtf16(fields[2]));
        if (!target) {
            return invalid("target " + inQuotes(fields[2]) +
                           " is not \"%InstallDir%\\\" or \"%Windows%\\\" followed by a path "
                           "of usable names");
        }
        // Targets under different bases never clash, but "%InstallDir%\A.exe" and
        // "%installdir%\a.exe" do, because case is ignored.
        for (const PackageFile& listed : manifest_.files) {
            if (listed.base == target->base && ce::equalsIgnoreCase(listed.target, target->below)) {
                return invalid("target " + inQuotes(fields[2]) + " is listed already on line " +
                               std::to_string(listed.line));
            }
        }
        manifest_.files.push_back(PackageFile{*source, target->below, number_, target->base});
        return {};
    }

    ce::Status badSource(std::string_view source) const {
        return invalid(inQuotes(source) +
                       " does not name a file inside the package folder (a relative path with "
                       "\"/\" between its names)");
    }

    // Uses the current line number, so the error points at the line being parsed.
    ce::Error invalid(std::string detail) const {
        return ce::Error::of(ce::Errc::Invalid,
                             manifest_.file.string() + " line " + std::to_string(number_),
                             std::move(detail));
    }

    PackageManifest manifest_;
    std::size_t number_ = 0;
    std::size_t setupLine_ = 0;
};

}  // namespace

ce::Result<PackageManifest> parsePackageManifest(std::string_view text, const fs::path& file) {
    Parser parser(file);
    // A last line without "\n" is still parsed, and a final "\n" adds no empty line because the
    // loop ends when start reaches the size.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (ce::Status status = parser.line(text.substr(start, end - start)); !status) {
            // The first bad line stops parsing; later lines are not checked.
            return status.error();
        }
        start = end + 1;
    }
    return std::move(parser).finish();
}

ce::Result<PackageManifest> readPackageManifest(const fs::path& packageFolder) {
    const fs::path file = packageFolder / kPackageManifestName;
    ce::UniqueFd fd = ce::openRegularFile(file, O_RDONLY);
    // openRegularFile's EINVAL is taken to mean the path exists but is not a regular file.
    if (!fd && errno == ENOENT) {
        return ce::Error::of(ce::Errc::NotFound, file.string(),
                             "the package has no manifest listing its files");
    }
    if (!fd && errno == EINVAL) {
        return ce::Error::of(ce::Errc::Invalid, file.string(), "not a regular file");
    }
    if (!fd) return ce::Error::io(file.string(), errno);
    std::string text;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        // A read interrupted by a signal is retried rather than failing.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ce::Error::io(file.string(), errno);
        if (got == 0) break;
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return parsePackageManifest(text, file);
}

ce::Status checkPackageFiles(const PackageManifest& manifest, const fs::path& packageFolder) {
    const auto check = [&](const PackageFile& file) -> ce::Status {
        std::error_code ec;
        // The error_code overload does not throw: a path that cannot be examined counts as
        // missing.
        if (fs::is_regular_file(packageFolder / file.source, ec)) return {};
        return ce::Error::of(ce::Errc::NotFound,
                             manifest.file.string() + " line " + std::to_string(file.line),
                             inQuotes(file.source.string()) + " is not in the package");
    };
    // The setup library is checked first, then the files in manifest order; only the first missing
    // one is reported.
    if (ce::Status status = check(manifest.setupLibrary); !status) return status;
    for (const PackageFile& file : manifest.files) {
        if (ce::Status status = check(file); !status) return status;
    }
    return {};
}

}  // namespace orlavo::device
