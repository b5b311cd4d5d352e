// The editor's main window: the screen's size, titled with the product's name, the event list
// above the soft-key bar with its Action and Menu popups. Every command goes through
// onCommand(number), from a menu, a soft key, the list or a test.
#pragma once

#include <QDialog>
#include <QMenu>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editor/model/file_browser.h"
#include "editor/model/list_controller.h"
#include "editor/window/editor_context.h"
#include "editor/window/event_list_model.h"
#include "editor/window/event_list_view.h"
#include "editor/window/event_row_delegate.h"
#include "editor/window/pictures.h"
#include "platform/ui/soft_key_bar.h"

namespace orlavo::editor {

class MainWindow : public QWidget {
    Q_OBJECT

  public:
    MainWindow(EditorContext& context, ListController& controller, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs one command by its number, as a menu entry or the list sends it.
    void onCommand(int command);

    QMenu* actionMenu() const { return actionMenu_; }
    QMenu* mainMenu() const { return mainMenu_; }
    EventListView* listView() const { return list_; }
    EventListModel* model() const { return model_; }
    EventRowDelegate* delegate() const { return delegate_; }
    ceui::SoftKeyBar* softKeys() const { return softKeys_; }
    Pictures& pictures() { return pictures_; }

    // The rows were changed from outside (after the start, or by a command): draw them again,
    // select as the controller says, and set the menus.
    void showRows();

    // Runs a dialog the commands open (filter, options, about) and answers its result (1 Done,
    // 2 Cancel); exec() when not set. Tests set it to work the dialog without a person.
    std::function<int(QDialog&)> execDialog;

  public slots:
    // The change listener's notice: the runner wrote an event's run state.
    void storageChanged();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void setMenuStates();
    void setCheckMarks();
    void selectRowInView(bool scroll);
    void refresh();
    void confirmAndDelete();
    void testRun();
    void testRunOf(const ORVItem& event, QWidget* owner);
    void newEvent();
    void editSelected();
    void help();
    int runDialog(QDialog& dialog);
    // The action page's browse for a file, through the file selection dialog.
    std::optional<std::u16string> browseFile(std::u16string_view fieldText);

    EditorContext& context_;
    ListController& controller_;
    Pictures pictures_;
    EventListView* list_ = nullptr;
    EventListModel* model_ = nullptr;
    EventRowDelegate* delegate_ = nullptr;
    ceui::SoftKeyBar* softKeys_ = nullptr;
    QMenu* actionMenu_ = nullptr;
    QMenu* mainMenu_ = nullptr;
    bool refreshPosted_ = false;
    // The file selection dialog's folder, kept from one browse to the next while the editor runs.
    FileBrowser files_;
};

}  // namespace orlavo::editor
