/*
 * Installs and uninstalls applications on a device. Each application has a registry record under
 * kAppsKey, named by the last component of its install folder, which holds the folder, the device
 * paths of its files and its kept setup library. installApplication checks the package, keeps the
 * setup library in the device and runs its install-init, then stages and commits the files through
 * a FileTransaction, runs install-exit and writes the record. uninstallApplication runs
 * uninstall-init, deletes the recorded files and emptied folders, runs uninstall-exit, then drops
 * the kept library and the record. The record is what links the two.
 */
#include "device/installer/app_installer.h"

#include <algorithm>

#include "device/installer/file_transaction.h"
#include "device/installer/package_manifest.h"
#include "platform/base/text.h"
#include "platform/files/device_files.h"
#include "platform/files/device_path.h"
#include "platform/files/library.h"
#include "platform/files/setup_library.h"
#include "platform/store/registry.h"

namespace orlavo::device {

namespace fs = std::filesystem;

namespace {

// Value names inside each application's record key.
constexpr std::u16string_view kFolderValue = u"InstlDir";
constexpr std::u16string_view kFilesValue = u"Files";
constexpr std::u16string_view kSetupValue = u"Setup";

// For example, the name Game gives the key kAppsKey\Game.
std::u16string recordKey(std::u16string_view name) {
    return std::u16string(kAppsKey) + u"\\" + std::u16string(name);
}

// Each application's setup library gets its own folder, so removing the library can remove that
// folder as well.
std::u16string keptSetupFolder(std::u16string_view name) {
    return std::u16string(kAppManagerFolder) + u"\\" + std::u16string(name);
}

bool writeRecord(const ce::DeviceRoot& root, const InstalledApplication& app) {
    auto registry = ce::Registry::open(root);
    if (!registry) return false;
    const std::u16string key = recordKey(app.name);
    // A fresh key, so that no value of an older record survives.
    (void)registry->deleteKey(ce::RegRoot::LocalMachine, key);
    return registry->setString(ce::RegRoot::LocalMachine, key, kFolderValue, app.installFolder) &&
           registry->setValue(ce::RegRoot::LocalMachine, key, kFilesValue, ce::RegType::MultiSz,
                              ce::multiStringBytes(app.files)) &&
           registry->setString(ce::RegRoot::LocalMachine, key, kSetupValue, app.setupLibrary);
}

void deleteRecord(const ce::DeviceRoot& root, std::u16string_view name) {
    if (auto registry = ce::Registry::open(root)) {
        (void)registry->deleteKey(ce::RegRoot::LocalMachine, recordKey(name));
    }
}

// Failures are ignored, so a file that is already gone does not stop the removal.
void removeFiles(const ce::DeviceRoot& root, const std::vector<std::u16string>& files) {
    for (const auto& file : files) (void)ce::deleteFile(root, file);
}

// Removes the folders below `folder` that held the given files, as far as they are empty now.
void removeEmptyFoldersBelow(const ce::DeviceRoot& root, std::u16string_view folder,
                             const std::vector<std::u16string>& files) {
    for (const auto& file : files) {
        std::u16string_view path = file;
        // For the folder \Program Files\Game and the file \Program Files\Game\data\maps\a.map, the
        // walk tries ...\data\maps, then ...\data, and stops before \Program Files\Game.
        for (;;) {
            const std::size_t separator = path.rfind(u'\\');
            // A separator at or before folder.size() means the parent is `folder` itself or
            // shorter, so `folder` is never removed here.
            if (separator == std::u16string_view::npos || separator <= folder.size()) break;
            path = path.substr(0, separator);
            // The prefix test stops the walk for files outside `folder`, such as those placed in
            // the Windows folder. A folder that is not removed also ends the walk for this file.
            if (!ce::equalsIgnoreCase(path.substr(0, folder.size() + 1),
                                      std::u16string(folder) + u"\\") ||
                !ce::removeFolder(root, path)) {
                break;
            }
        }
    }
}

// Removes the kept setup library and its folder.
void removeKeptSetup(const ce::DeviceRoot& root, std::u16string_view name,
                     std::u16string_view library) {
    (void)ce::deleteFile(root, library);
    (void)ce::removeFolder(root, keptSetupFolder(name));
}

// complete() is false when any of the four entry points is missing. install then refuses, and
// uninstall calls none of them.
struct SetupExports {
    ce::InstallInitFunction* installInit = nullptr;
    ce::InstallExitFunction* installExit = nullptr;
    ce::UninstallInitFunction* uninstallInit = nullptr;
    ce::UninstallExitFunction* uninstallExit = nullptr;

    bool complete() const { return installInit && installExit && uninstallInit && uninstallExit; }
};

SetupExports exportsOf(const ce::Library& library) {
    SetupExports exports;
    exports.installInit = library.function<ce::InstallInitFunction>(ce::kInstallInitExport);
    exports.installExit = library.function<ce::InstallExitFunction>(ce::kInstallExitExport);
    exports.uninstallInit = library.function<ce::UninstallInitFunction>(ce::kUninstallInitExport);
    exports.uninstallExit = library.function<ce::UninstallExitFunction>(ce::kUninstallExitExport);
    return exports;
}

// A case-insensitive union that keeps a's order and appends only the files of b not already in a.
std::vector<std::u16string> unionOf(std::vector<std::u16string> a,
                                    const std::vector<std::u16string>& b) {
    for (const auto& file : b) {
        if (std::none_of(a.begin(), a.end(),
                         [&](const auto& have) { return ce::equalsIgnoreCase(have, file); })) {
            a.push_back(file);
        }
    }
    return a;
}

}  // namespace

// A record exists only if its folder value reads. Files and Setup may be missing and then stay
// empty.
std::optional<InstalledApplication> installedApplication(const ce::DeviceRoot& root,
                                                         std::u16string_view name) {
    auto registry = ce::Registry::open(root);
    if (!registry || name.empty()) return std::nullopt;
    const std::u16string key = recordKey(name);
    auto folder = registry->getString(ce::RegRoot::LocalMachine, key, kFolderValue);
    if (!folder) return std::nullopt;
    InstalledApplication app;
    app.name = std::u16string(name);
    app.installFolder = std::move(*folder);
    if (const auto files = registry->getValue(ce::RegRoot::LocalMachine, key, kFilesValue)) {
        app.files = ce::multiStringFromBytes(files->data);
    }
    app.setupLibrary =
        registry->getString(ce::RegRoot::LocalMachine, key, kSetupValue).value_or(u"");
    return app;
}

// Returns an empty list when there is no registry or no kAppsKey, and skips subkeys that do not
// read as a record.
std::vector<InstalledApplication> installedApplications(const ce::DeviceRoot& root) {
    std::vector<InstalledApplication> apps;
    auto registry = ce::Registry::open(root);
    const auto names =
        registry ? registry->subkeys(ce::RegRoot::LocalMachine, kAppsKey) : std::nullopt;
    if (!names) return apps;
    for (const auto& name : *names) {
        if (auto app = installedApplication(root, name)) apps.push_back(std::move(*app));
    }
    return apps;
}

std::optional<std::u16string> normalizeInstallFolder(std::u16string_view folder) {
    if (folder.empty() || (folder.front() != u'\\' && folder.front() != u'/')) return std::nullopt;
    std::u16string normal;
    // Turns "/" into "\" and collapses separator runs, e.g. "/Program Files//Game/" becomes
    // "\Program Files\Game" once trailing separators are dropped.
    for (const char16_t c : folder) {
        const char16_t separator = c == u'/' ? u'\\' : c;
        if (separator == u'\\' && !normal.empty() && normal.back() == u'\\') continue;
        normal += separator;
    }
    while (normal.size() > 1 && normal.back() == u'\\') normal.pop_back();
    if (ce::lastComponent(normal).empty()) return std::nullopt;
    return normal;
}

ce::Result<InstallResult> installApplication(const ce::DeviceRoot& root,
                                             const fs::path& packageFolder,
                                             std::u16string_view installFolder) {
    const auto folder = normalizeInstallFolder(installFolder);
    if (!folder) {
        return ce::Error::of(ce::Errc::Invalid, ce::toUtf8(installFolder),
                             "not an installation folder below \"\\\"");
    }
    auto manifest = readPackageManifest(packageFolder);
    if (!manifest) return manifest.error();
    // The manifest must read, and every file it names must be present, before anything on the
    // device changes.
    if (ce::Status present = checkPackageFiles(*manifest, packageFolder); !present) {
        return present.error();
    }
    const std::u16string name = ce::lastComponent(*folder);
    const auto previous = installedApplication(root, name);
    // One record per name: \Storage\Game is refused while Game is installed in \Program
    // Files\Game, and the same folder means an upgrade.
    if (previous && !ce::equalsIgnoreCase(previous->installFolder, *folder)) {
        return ce::Error::of(
            ce::Errc::Refused, ce::toUtf8(name),
            "installed in " + ce::toUtf8(previous->installFolder) + "; uninstall it first");
    }

    // Until finish(), leaving this function puts every file back as it was.
    FileTransaction transaction(root);
    // The setup library is kept in the device for the removal, and runs from there now: it
    // belongs to the device its file lies in.
    const fs::path setupSource = packageFolder / manifest->setupLibrary.source;
    const std::u16string kept = std::u16string(keptSetupFolder(name)) + u"\\" +
                                ce::toUtf16(manifest->setupLibrary.source.filename().string());
    // The library is committed on its own first because it must be in the device to be loaded. The
    // package's files are staged only after its install-init agrees.
    if (ce::Status staged = transaction.stage(setupSource, kept); !staged) return staged.error();
    if (ce::Status placed = transaction.commit(); !placed) return placed.error();
    auto library = ce::Library::load(root, kept).toOptional();
    const SetupExports setup = library ? exportsOf(*library) : SetupExports{};
    // Returning here, before finish(), puts the kept library's place back as it was.
    if (!setup.complete()) {
        return ce::Error::of(ce::Errc::Invalid, setupSource.string(),
                             "not a setup library with the four exports");
    }
    // The third argument is 1 when a record already exists. Any answer other than
    // kInstallInitContinue cancels before any package file is staged.
    if (setup.installInit(nullptr, 1, previous ? 1 : 0, folder->c_str()) !=
        ce::kInstallInitContinue) {
        return ce::Error::of(ce::Errc::Refused, ce::toUtf8(*folder),
                             "the setup library cancelled the installation");
    }

    InstalledApplication app;
    app.name = name;
    app.installFolder = *folder;
    app.setupLibrary = kept;
    InstallResult result;
    result.installFolder = *folder;
    result.upgraded = previous.has_value();
    if (ce::Status made = transaction.makeFolders(*folder); !made) return made.error();
    for (const PackageFile& file : manifest->files) {
        // The record holds full device paths, while the result names Windows files in full and the
        // others relative to the folder. For example, target data\a.map gives \Program
        // Files\Game\data\a.map in the record and data\a.map in the result.
        const std::u16string target =
            (file.base == TargetBase::Windows ? std::u16string(kWindowsFolder) : *folder) + u"\\" +
            file.target;
        if (ce::Status staged = transaction.stage(packageFolder / file.source, target); !staged) {
            return staged.error();
        }
        app.files.push_back(target);
        result.files.push_back(file.base == TargetBase::Windows ? target : file.target);
    }
    if (ce::Status placed = transaction.commit(); !placed) return placed.error();
    // After finish(), the placed files stay even if a later step fails, so the failure paths below
    // remove them themselves.
    transaction.finish();

    // kInstallExitUninstall undoes everything: new and previous files, their emptied folders, the
    // folder if it is empty, both kept libraries and the record. After a rejected upgrade, neither
    // version remains.
    if (setup.installExit(nullptr, folder->c_str(), 0, 0, 0, 0, 0) == ce::kInstallExitUninstall) {
        const auto files = previous ? unionOf(app.files, previous->files) : app.files;
        removeFiles(root, files);
        removeEmptyFoldersBelow(root, *folder, files);
        (void)ce::removeFolder(root, *folder);
        // Releases the loaded library before its file is deleted.
        library.reset();
        if (previous) removeKeptSetup(root, name, previous->setupLibrary);
        removeKeptSetup(root, name, kept);
        deleteRecord(root, name);
        return ce::Error::of(ce::Errc::Refused, ce::toUtf8(*folder),
                             "the setup library reported a failed installation; it was removed "
                             "again");
    }
    // On an upgrade, old files the new package no longer ships are deleted. Only those actually
    // deleted are used to prune empty folders.
    if (previous) {
        std::vector<std::u16string> dropped;
        for (const auto& old : previous->files) {
            const bool stillShipped =
                std::any_of(app.files.begin(), app.files.end(),
                            [&](const auto& file) { return ce::equalsIgnoreCase(file, old); });
            if (!stillShipped && ce::deleteFile(root, old)) dropped.push_back(old);
        }
        removeEmptyFoldersBelow(root, *folder, dropped);
        // A previous library under another file name would otherwise remain in the kept folder.
        if (!ce::equalsIgnoreCase(previous->setupLibrary, kept)) {
            (void)ce::deleteFile(root, previous->setupLibrary);
        }
    }
    // The record is written last. If writing fails, the files stay installed without a record, as
    // the error says.
    if (!writeRecord(root, app)) {
        return ce::Error::of(ce::Errc::Io, "HKEY_LOCAL_MACHINE\\" + ce::toUtf8(recordKey(name)),
                             "installed, but the installation cannot be recorded in the registry");
    }
    return result;
}

ce::Result<UninstallResult> uninstallApplication(const ce::DeviceRoot& root,
                                                 std::u16string_view installFolder) {
    const auto folder = normalizeInstallFolder(installFolder);
    // The record is found by the folder's last component, and its folder must then match, so
    // \Storage\Game does not uninstall \Program Files\Game.
    const auto app = folder ? installedApplication(root, ce::lastComponent(*folder)) : std::nullopt;
    if (!app || !ce::equalsIgnoreCase(app->installFolder, *folder)) {
        return ce::Error::of(ce::Errc::NotFound, ce::toUtf8(installFolder),
                             "nothing is installed there");
    }
    UninstallResult result;
    result.installFolder = app->installFolder;

    // Without a recorded library, or when it does not load or lacks an export, the files are still
    // removed but no setup function runs. setupLibraryRan tells the caller which happened.
    auto library = app->setupLibrary.empty()
                       ? std::nullopt
                       : ce::Library::load(root, app->setupLibrary).toOptional();
    const SetupExports setup = library ? exportsOf(*library) : SetupExports{};
    result.setupLibraryRan = setup.complete();
    // Only uninstall-init can stop the removal, and it runs before any file is touched.
    if (setup.complete() &&
        setup.uninstallInit(nullptr, app->installFolder.c_str()) != ce::kUninstallInitContinue) {
        return ce::Error::of(ce::Errc::Refused, ce::toUtf8(app->installFolder),
                             "the setup library kept " + ce::toUtf8(app->name) + " installed");
    }
    for (const auto& file : app->files) {
        // Only successful deletions are counted, so files that are already gone do not add to
        // filesRemoved.
        if (ce::deleteFile(root, file)) ++result.filesRemoved;
    }
    removeEmptyFoldersBelow(root, app->installFolder, app->files);
    // Only when empty: what the product made itself (its store) stays, as on the platform.
    (void)ce::removeFolder(root, app->installFolder);
    // The answer of uninstall-exit is not checked, and the library and record are removed either
    // way.
    if (setup.complete()) (void)setup.uninstallExit(nullptr);
    library.reset();
    removeKeptSetup(root, app->name, app->setupLibrary);
    deleteRecord(root, app->name);
    return result;
}

}  // namespace orlavo::device
