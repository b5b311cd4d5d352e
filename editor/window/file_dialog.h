// The file selection dialog: one folder of the device at a time in a single-column list (folders
// first), a path button above it whose drop-down lists the folder's ancestors for a quick way
// back, Up on the left soft key (greyed at the root) and Cancel on the right. A tap on a folder
// enters it, a tap on a file chooses it. The rules live in FileBrowser, which also keeps the
// current folder from one use to the next.
#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QListWidget>
#include <QTreeWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editor/model/file_browser.h"
#include "editor/window/editor_context.h"
#include "platform/ui/full_screen_dialog.h"

namespace orlavo::editor {

inline constexpr int kCmdFolderUp = 3002;

class FileSelectDialog : public ceui::FullScreenDialog {
    Q_OBJECT

  public:
    // Lists the browser's current folder at once.
    FileSelectDialog(QWidget* owner, EditorContext& context, FileBrowser& browser);

    QListWidget* list() const { return list_; }
    QAbstractButton* pathButton() const { return pathButton_; }
    // The drop-down of the ancestors (root at the top); shown by openAncestors without blocking.
    QFrame* ancestorPopup() const { return popup_; }
    QTreeWidget* ancestorList() const { return ancestors_; }
    void openAncestors();

    // The full path of the file chosen (the dialog then ends with kCommandOk).
    const std::optional<std::u16string>& chosen() const { return chosen_; }

  protected:
    bool onCommand(int command) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void relist();
    void rebuildAncestors();
    void fitPathButton();
    void activateRow(int row);
    void goUp();

    EditorContext& context_;
    FileBrowser& browser_;
    QIcon pictures_[4];
    QListWidget* list_ = nullptr;
    QAbstractButton* pathButton_ = nullptr;
    QFrame* popup_ = nullptr;
    QTreeWidget* ancestors_ = nullptr;
    std::optional<std::u16string> chosen_;
};

// The action page's browse: starts in the folder of the field's file when it names one (else
// where the last browse ended), with that file selected; the chosen path, or nullopt when
// cancelled. `exec` runs the dialog (QDialog::exec when empty).
std::optional<std::u16string> selectFile(QWidget* owner, EditorContext& context,
                                         FileBrowser& browser, std::u16string_view fieldText,
                                         const std::function<int(QDialog&)>& exec = {});

}  // namespace orlavo::editor
