// The list of files a package carries, read from "package.manifest" in the package folder; the
// build writes one beside the programs in bin/ (install/package_files.cmake).
//
// The manifest is UTF-8 text, one entry per line, its fields separated by one tab each. Blank
// lines and lines starting with "#" are skipped; a carriage return before the line end is
// ignored.
//
//   setup<TAB>SOURCE            the package's setup library (exactly one such line)
//   file<TAB>SOURCE<TAB>TARGET  copy SOURCE to TARGET, in the order of the lines
//
// SOURCE is a file of the package folder, relative to it with "/" between folders ("." and ".."
// not allowed). TARGET is a device path below the installation folder, written as
// "%InstallDir%\" and the path, or below the platform's "\Windows" folder (where the help viewer
// looks for help files), written as "%Windows%\" and the path (both tokens are matched without
// regard to case); its names are neither empty nor "." or "..", and no two file lines have the
// same target. The setup library is listed by its own "file" line too when it belongs in the
// installation folder. For example:
//
//   setup	QuillonSetup.dll
//   file	OrlavoUtil.exe	%InstallDir%\OrlavoUtil.exe
//   file	QuillonSetup.dll	%InstallDir%\QuillonSetup.dll
//   file	Orlavo.htm	%Windows%\Orlavo.htm
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace orlavo::device {

inline constexpr std::string_view kPackageManifestName = "package.manifest";
inline constexpr std::u16string_view kInstallDirToken = u"%InstallDir%";
inline constexpr std::u16string_view kWindowsToken = u"%Windows%";
inline constexpr std::u16string_view kWindowsFolder = u"\\Windows";

// The folder a target lies below.
enum class TargetBase { InstallDir, Windows };

struct PackageFile {
    std::filesystem::path source;  // relative to the package folder
    std::u16string target;         // below its base folder, e.g. "Data\notes.txt"
    std::size_t line = 0;          // where the manifest lists it
    TargetBase base = TargetBase::InstallDir;
};

struct PackageManifest {
    std::filesystem::path file;  // the manifest's own host path, for messages
    PackageFile setupLibrary;    // its target is empty
    std::vector<PackageFile> files;
};

// Reads the manifest of the package in `packageFolder`. NotFound when the package has none, Io
// when it cannot be read, Invalid (what: "<manifest> line N") for an entry that breaks the rules
// above or a missing "setup" line. The files are not looked at: see checkPackageFiles.
ce::Result<PackageManifest> readPackageManifest(const std::filesystem::path& packageFolder);

// The same on the manifest's text; `file` only names it in errors.
ce::Result<PackageManifest> parsePackageManifest(std::string_view text,
                                                 const std::filesystem::path& file);

// NotFound (what: "<manifest> line N") for the first file the manifest lists, the setup library
// included, that is not a regular file of the package folder.
ce::Status checkPackageFiles(const PackageManifest& manifest,
                             const std::filesystem::path& packageFolder);

}  // namespace orlavo::device
