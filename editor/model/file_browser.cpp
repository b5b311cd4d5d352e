/*
 * Models a folder-browsing dialog: a current folder, its non-hidden entries with folders first and
 * then by upper-cased name, and a selected row. startFrom keeps the field text for preselection
 * and, when it names an existing file inside an existing folder, starts in that folder. list reads
 * the current folder and selects the preselected entry, or else the first one. goUp, goTo and
 * activate only change folder_; the entries stay as they are until list runs again. An entry whose
 * full path would exceed kBrowsePathChars is marked unreachable, and activate ignores it.
 */
#include "editor/model/file_browser.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/files/device_files.h"
#include "platform/files/device_path.h"

namespace orlavo::editor {

EntryKind entryKindOf(std::u16string_view name, bool folder) {
    if (folder) return EntryKind::Folder;
    // The extension runs from the last dot, so "a.b.EXE" is a program. The comparison ignores
    // case, and a name without a dot is a plain file.
    const auto dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) return EntryKind::File;
    const std::u16string_view extension = name.substr(dot);
    if (ce::equalsIgnoreCase(extension, u".exe")) return EntryKind::Program;
    if (ce::equalsIgnoreCase(extension, u".lnk")) return EntryKind::Shortcut;
    return EntryKind::File;
}

void FileBrowser::startFrom(const ce::DeviceRoot& root, std::u16string_view fieldText) {
    // The preselection is kept even when the checks below leave the folder unchanged.
    preselect_.assign(fieldText);
    if (fieldText.size() > kBrowsePathChars) return;
    const auto attributes = ce::fileAttributes(root, fieldText);
    // A missing path, or one that names a folder, keeps the current folder.
    if (!attributes || (*attributes & ce::kFileAttributeDirectory) != 0) return;
    std::u16string parent = ce::parentFolder(fieldText);
    if (parent.empty()) return;
    const auto parentAttributes = ce::fileAttributes(root, parent);
    if (!parentAttributes || (*parentAttributes & ce::kFileAttributeDirectory) == 0) return;
    folder_ = std::move(parent);
}

void FileBrowser::list(const ce::DeviceRoot& root) {
    const std::u16string current = folder();
    entries_.clear();
    selected_ = -1;
    for (auto& found : ce::findFiles(root, current, u"*.*")) {
        if ((found.attributes & ce::kFileAttributeHidden) != 0) continue;
        BrowserEntry entry;
        entry.folder = (found.attributes & ce::kFileAttributeDirectory) != 0;
        entry.kind = entryKindOf(found.name, entry.folder);
        // A folder needs one more character for its trailing backslash. For example, "\Windows\"
        // (9 characters) plus a 4-letter folder name needs 14.
        entry.reachable =
            current.size() + found.name.size() + (entry.folder ? 1 : 0) <= kBrowsePathChars;
        entry.name = std::move(found.name);
        entries_.push_back(std::move(entry));
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const BrowserEntry& a, const BrowserEntry& b) {
                         // Folders sort before files; inside each group, names compare
                         // upper-cased.
                         if (a.folder != b.folder) return a.folder;
                         return ce::toUpper(a.name) < ce::toUpper(b.name);
                     });
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // An exact, case-sensitive match of folder plus name against the field text.
        if (current + entries_[i].name == preselect_) {
            selected_ = static_cast<int>(i);
            break;
        }
    }
    if (selected_ < 0 && !entries_.empty()) selected_ = 0;
}

std::vector<AncestorRow> FileBrowser::ancestors() const {
    // The root row always comes first, at level 0.
    std::vector<AncestorRow> rows{{u"\\", u"\\", 0}};
    const std::u16string current = folder();
    std::size_t start = 1;
    int level = 1;
    // Each segment that ends in a backslash becomes a row. "\Windows\StartUp\" gives "Windows"
    // (path "\Windows\", level 1) and "StartUp" (path "\Windows\StartUp\", level 2). A final
    // segment without a backslash is dropped.
    while (start < current.size()) {
        const std::size_t end = current.find(u'\\', start);
        if (end == std::u16string::npos) break;
        rows.push_back({current.substr(start, end - start), current.substr(0, end + 1), level++});
        start = end + 1;
    }
    return rows;
}

bool FileBrowser::goUp() {
    if (!canGoUp()) return false;
    std::u16string current = folder();
    // The trailing backslash is dropped before searching for the one before it.
    // "\Windows\StartUp\" becomes "\Windows\".
    current.pop_back();
    const auto last = current.rfind(u'\\');
    folder_ = last == std::u16string::npos ? std::u16string(u"\\") : current.substr(0, last + 1);
    return true;
}

bool FileBrowser::goTo(std::u16string_view path) {
    // The current folder is refused too, so a true result always means the folder changed.
    if (path.empty() || path.back() != u'\\' || path.size() > kBrowsePathChars || path == folder())
        return false;
    folder_.assign(path);
    return true;
}

FileBrowser::Activation FileBrowser::activate(int row) {
    if (row < 0 || row >= static_cast<int>(entries_.size())) return {};
    const BrowserEntry& entry = entries_[static_cast<std::size_t>(row)];
    if (!entry.reachable) return {};
    if (entry.folder) {
        // The folder changes, and the caller must call list to read it.
        folder_ = folder() + entry.name + u"\\";
        return {true, std::nullopt};
    }
    // A file leaves the folder unchanged and returns its full path.
    return {false, folder() + entry.name};
}

}  // namespace orlavo::editor
