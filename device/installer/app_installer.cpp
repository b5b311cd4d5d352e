#include "device/installer/app_installer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "platform/files/device_files.h"
#include "platform/files/device_path.h"
#include "platform/files/library.h"
#include "platform/store/registry.h"
#include "platform/files/setup_library.h"
#include "platform/base/text.h"

namespace orlavo::device {

namespace fs = std::filesystem;

namespace {

constexpr std::u16string_view kFolderValue = u"InstlDir";
constexpr std::u16string_view kFilesValue = u"Files";
constexpr std::u16string_view kSetupValue = u"Setup";

std::u16string recordKey(std::u16string_view name) {
    return std::u16string(kAppsKey) + u"\\" + std::u16string(name);
}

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

// Copies a host file into the device under a temporary name and renames it into place, so a
// program of the old installation that is running keeps its file and nobody sees half a file.
bool copyIntoDevice(const ce::DeviceRoot& root, const fs::path& source,
                    std::u16string_view target) {
    const auto host = ce::toHostPath(root, target);
    if (!host) return false;
    std::string temp = (host->parent_path() / ("." + host->filename().native() + ".XXXXXX"));
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    std::error_code ec;
    fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec);
    // Only the owner's bits: a device's files, its programs too, are private to its owner.
    if (!ec) fs::permissions(temp, fs::status(source, ec).permissions() & fs::perms::owner_all, ec);
    if (!ec) fs::rename(temp, *host, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void removeFiles(const ce::DeviceRoot& root, const std::vector<std::u16string>& files) {
    for (const auto& file : files) (void)ce::deleteFile(root, file);
}

// Removes the kept setup library and its folder.
void removeKeptSetup(const ce::DeviceRoot& root, std::u16string_view name) {
    const std::u16string folder = keptSetupFolder(name);
    (void)ce::deleteFile(root, folder + u"\\" + std::u16string(kSetupLibraryName));
    (void)ce::removeFolder(root, folder);
}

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
    for (const char16_t c : folder) {
        const char16_t separator = c == u'/' ? u'\\' : c;
        if (separator == u'\\' && !normal.empty() && normal.back() == u'\\') continue;
        normal += separator;
    }
    while (normal.size() > 1 && normal.back() == u'\\') normal.pop_back();
    if (ce::lastComponent(normal).empty()) return std::nullopt;
    return normal;
}

bool installApplication(const ce::DeviceRoot& root, const fs::path& packageFolder,
                        std::u16string_view installFolder, InstallResult& result,
                        std::string& error) {
    const auto folder = normalizeInstallFolder(installFolder);
    if (!folder) {
        error = "not an installation folder below \"\\\": " + ce::toUtf8(installFolder);
        return false;
    }
    const std::u16string name = ce::lastComponent(*folder);
    const fs::path setupSource = packageFolder / ce::toUtf8(kSetupLibraryName);
    if (!isRegularFile(setupSource)) {
        error =
            "the package in " + packageFolder.string() + " has no " + ce::toUtf8(kSetupLibraryName);
        return false;
    }
    const auto previous = installedApplication(root, name);
    if (previous && !ce::equalsIgnoreCase(previous->installFolder, *folder)) {
        error = ce::toUtf8(name) + " is installed in " + ce::toUtf8(previous->installFolder) +
                "; uninstall it first";
        return false;
    }

    // The setup library is kept in the device for the removal, and runs from there now: it
    // belongs to the device its file lies in.
    const std::u16string keptFolder = keptSetupFolder(name);
    const std::u16string kept = keptFolder + u"\\" + std::u16string(kSetupLibraryName);
    if (!ce::createFolders(root, keptFolder) || !copyIntoDevice(root, setupSource, kept)) {
        error = "cannot copy the setup library into " + ce::toUtf8(keptFolder);
        return false;
    }
    auto library = ce::Library::load(root, kept).toOptional();
    const SetupExports setup = library ? exportsOf(*library) : SetupExports{};
    if (!setup.complete()) {
        if (!previous) removeKeptSetup(root, name);
        error = "cannot load the package's setup library and its four exports";
        return false;
    }
    if (setup.installInit(nullptr, 1, previous ? 1 : 0, folder->c_str()) !=
        ce::kInstallInitContinue) {
        if (!previous) removeKeptSetup(root, name);
        error = "the setup library cancelled the installation";
        return false;
    }

    InstalledApplication app;
    app.name = name;
    app.installFolder = *folder;
    app.setupLibrary = kept;
    result = InstallResult{};
    result.installFolder = *folder;
    result.upgraded = previous.has_value();
    const bool folderMade = ce::createFolders(root, *folder);
    for (const std::u16string_view file : kPackageFiles) {
        const fs::path source = packageFolder / ce::toUtf8(file);
        if (!isRegularFile(source)) {
            result.notInPackage.emplace_back(file);
            continue;
        }
        const std::u16string target = *folder + u"\\" + std::u16string(file);
        if (!folderMade || !copyIntoDevice(root, source, target)) {
            removeFiles(root, app.files);
            if (!previous) {
                (void)ce::removeFolder(root, *folder);
                removeKeptSetup(root, name);
            }
            error = "cannot copy " + ce::toUtf8(file) + " into " + ce::toUtf8(*folder);
            return false;
        }
        app.files.push_back(target);
        result.files.emplace_back(file);
    }

    if (setup.installExit(nullptr, folder->c_str(), 0, 0, 0, 0, 0) == ce::kInstallExitUninstall) {
        removeFiles(root, previous ? unionOf(app.files, previous->files) : app.files);
        (void)ce::removeFolder(root, *folder);
        library.reset();
        removeKeptSetup(root, name);
        deleteRecord(root, name);
        error = "the setup library reported a failed installation; it was removed again";
        return false;
    }
    if (previous) {
        for (const auto& old : previous->files) {
            const bool stillShipped =
                std::any_of(app.files.begin(), app.files.end(),
                            [&](const auto& file) { return ce::equalsIgnoreCase(file, old); });
            if (!stillShipped) (void)ce::deleteFile(root, old);
        }
    }
    if (!writeRecord(root, app)) {
        error = "installed, but cannot record the installation in the registry";
        return false;
    }
    return true;
}

bool uninstallApplication(const ce::DeviceRoot& root, std::u16string_view installFolder,
                          UninstallResult& result, std::string& error) {
    const auto folder = normalizeInstallFolder(installFolder);
    const auto app = folder ? installedApplication(root, ce::lastComponent(*folder)) : std::nullopt;
    if (!app || !ce::equalsIgnoreCase(app->installFolder, *folder)) {
        error = "nothing is installed in " + ce::toUtf8(installFolder);
        return false;
    }
    result = UninstallResult{};
    result.installFolder = app->installFolder;

    auto library = app->setupLibrary.empty()
                       ? std::nullopt
                       : ce::Library::load(root, app->setupLibrary).toOptional();
    const SetupExports setup = library ? exportsOf(*library) : SetupExports{};
    result.setupLibraryRan = setup.complete();
    if (setup.complete() &&
        setup.uninstallInit(nullptr, app->installFolder.c_str()) != ce::kUninstallInitContinue) {
        error = "the setup library kept " + ce::toUtf8(app->name) + " installed";
        return false;
    }
    for (const auto& file : app->files) {
        if (ce::deleteFile(root, file)) ++result.filesRemoved;
    }
    // Only when empty: what the product made itself (its store) stays, as on the platform.
    (void)ce::removeFolder(root, app->installFolder);
    if (setup.complete()) (void)setup.uninstallExit(nullptr);
    library.reset();
    removeKeptSetup(root, app->name);
    deleteRecord(root, app->name);
    return true;
}

}  // namespace orlavo::device
