// The rules of the file selection dialog without its widgets: the current folder (kept for as
// long as the editor runs), its listing (folders first, names without regard to case, hidden
// entries left out, the picture kind of each entry), the chain of its ancestors for the path
// button's drop-down, going up, entering a folder and choosing a file.
//
// A chosen path must fit the program and parameter fields (259 characters): a folder or file
// whose path would be longer is listed but cannot be entered or chosen (`reachable` is false), so
// no path is ever cut to something that names another file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/device_root.h"

namespace orlavo::editor {

inline constexpr std::size_t kBrowsePathChars = 259;

// Which of the dialog's pictures an entry shows. Every other extension shares one picture, so
// the listing needs no cache of icons per extension.
enum class EntryKind { Folder, Program, Shortcut, File };

EntryKind entryKindOf(std::u16string_view name, bool folder);

struct BrowserEntry {
    std::u16string name;
    bool folder = false;
    EntryKind kind = EntryKind::File;
    // False when the entry's path (with the trailing "\" of a folder) would pass the limit.
    bool reachable = true;
};

// One row of the path button's drop-down: the root ("\") first, the current folder last.
struct AncestorRow {
    std::u16string name;  // the folder's own name; "\" for the root
    std::u16string path;  // its full path with a trailing "\"
    int level = 0;        // 0 for the root, one more per folder below it
};

class FileBrowser {
  public:
    // The current folder; "\" before the first use.
    std::u16string folder() const { return folder_.empty() ? std::u16string(u"\\") : folder_; }

    // Where a browse for a field starts: an existing file (not a folder) whose folder exists makes
    // that folder current; any other text leaves the folder of the last use. The text is also
    // the path whose entry is selected when a folder is listed.
    void startFrom(const ce::DeviceRoot& root, std::u16string_view fieldText);

    // Lists the current folder again. A folder that cannot be read lists nothing.
    void list(const ce::DeviceRoot& root);

    const std::vector<BrowserEntry>& entries() const { return entries_; }
    // The row to select after listing: the preselected file's, else the first; -1 when empty.
    int selectedRow() const { return selected_; }

    std::vector<AncestorRow> ancestors() const;
    bool canGoUp() const { return folder().size() > 1; }

    // Up one folder (nothing at the root). True when the folder changed.
    bool goUp();
    // Makes `path` (an ancestor's, with its trailing "\") current. True when it changed.
    bool goTo(std::u16string_view path);

    // What activating a row does: enters a folder, or answers a file's full path.
    struct Activation {
        bool entered = false;
        std::optional<std::u16string> chosen;
    };
    Activation activate(int row);

  private:
    std::u16string folder_;
    std::u16string preselect_;
    std::vector<BrowserEntry> entries_;
    int selected_ = -1;
};

}  // namespace orlavo::editor
