/*
 * Runs the editor's main screen: an EventListView fed by EventListModel and drawn by
 * EventRowDelegate over the ListController, with the soft-key bar opening the action and main
 * menus. Menus, soft keys, list taps and posted refreshes all end in onCommand. It calls the
 * controller and then showRows, which reloads the model, restores the selection and sets the menu
 * states and check marks. Events are edited as copies taken while the controller's access is held
 * and are written back by uid afterwards; dialogs run through runDialog so that execDialog can
 * stand in for exec.
 */
#include "editor/window/main_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QIcon>
#include <QMetaObject>
#include <QVBoxLayout>

#include "core/module_folder.h"
#include "core/settings.h"
#include "editor/model/command_ids.h"
#include "editor/model/test_run.h"
#include "editor/window/event_editor.h"
#include "editor/window/file_dialog.h"
#include "editor/window/filter_dialog.h"
#include "editor/window/info_box_dialog.h"
#include "editor/window/options_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wait_cursor.h"

namespace orlavo::editor {

MainWindow::MainWindow(EditorContext& context, ListController& controller, QWidget* parent)
    : QWidget(parent), context_(context), controller_(controller) {
    setWindowTitle(context.text(u"APP_NAME"));
    setWindowIcon(QIcon(QStringLiteral(":/images/app_icon.svg")));
    setObjectName(QStringLiteral("MainWindow"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // A zero or negative screen size leaves the widget at its default size.
    if (context.screen.width > 0 && context.screen.height > 0) {
        resize(context.screen.width, context.screen.height);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    list_ = new EventListView(this);
    const QString hint = context.text(u"HINT_MAINSCREEN");
    // A key with no text comes back as kUndefinedText; in that case no hint is shown rather than
    // the marker.
    list_->setHint(hint == QString::fromStdU16String(std::u16string(kUndefinedText)) ? QString()
                                                                                     : hint);
    model_ = new EventListModel(controller_, this);
    delegate_ = new EventRowDelegate(context_, controller_, pictures_, this);
    // Rows call this while painting; the refresh is queued so it runs after the paint, and
    // refreshPosted_ stops further requests from posting until refresh() clears it.
    delegate_->refreshRequested = [this] {
        // One refresh for however many rows noticed it in this paint.
        if (refreshPosted_) return;
        refreshPosted_ = true;
        QMetaObject::invokeMethod(
            this, [this] { onCommand(kCmdRefresh); }, Qt::QueuedConnection);
    };
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    layout->addWidget(list_, 1);
    softKeys_ = new ceui::SoftKeyBar(this);
    layout->addWidget(softKeys_);
    buildMenus();

    connect(softKeys_, &ceui::SoftKeyBar::commandTriggered, this, [this](int c) { onCommand(c); });
    connect(softKeys_, &ceui::SoftKeyBar::helpRequested, this, [this] { help(); });
    // A tap selects the row in the controller before the edit, since editSelected edits whatever
    // the controller holds as selected.
    connect(list_, &EventListView::rowTapped, this, [this](int row) {
        controller_.select(row);
        onCommand(kCmdEdit);
    });
    connect(list_, &EventListView::holdRequested, this,
            [this](QPoint at) { actionMenu_->popup(at); });
    // Keeps the controller's selection in step with the view's current row, or -1 when there is
    // none, and updates the row commands to match.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                controller_.select(current.isValid() ? current.row() : -1);
                onCommand(kCmdMenuStates);
            });
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus() {
    actionMenu_ = new QMenu(this);
    actionMenu_->setObjectName(QStringLiteral("ActionMenu"));
    ceui::addCommand(actionMenu_, context_.text(u"MENU_NEW"), kCmdNew);
    ceui::addCommand(actionMenu_, context_.text(u"MENU_DUPLICATE"), kCmdDuplicate);
    actionMenu_->addSeparator();
    ceui::addCommand(actionMenu_, context_.text(u"MENU_EDIT"), kCmdEdit);
    ceui::addCommand(actionMenu_, context_.text(u"MENU_DELETE"), kCmdDelete);
    ceui::addCommand(actionMenu_, context_.text(u"MENU_DISABLE"), kCmdToggleEnabled);
    ceui::addCommand(actionMenu_, context_.text(u"MENU_SKIP_NEXT"), kCmdSkipNext);
    actionMenu_->addSeparator();
    ceui::addCommand(actionMenu_, context_.text(u"MENU_TEST_RUN"), kCmdTestRun);

    mainMenu_ = new QMenu(this);
    mainMenu_->setObjectName(QStringLiteral("MainMenu"));
    QMenu* show = mainMenu_->addMenu(context_.text(u"MENU_SHOW"));
    ceui::addCommand(show, context_.text(u"MENU_SHOW_OUTDATED"), kCmdShowOutdated)
        ->setCheckable(true);
    ceui::addCommand(show, context_.text(u"MENU_SHOW_DISABLED"), kCmdShowDisabled)
        ->setCheckable(true);
    show->addSeparator();
    ceui::addCommand(show, context_.text(u"MENU_SHOW_FILTER"), kCmdFilter)->setCheckable(true);
    QMenu* sort = mainMenu_->addMenu(context_.text(u"MENU_SORT"));
    // The groups make the four sort keys, and the two directions, each exclusive; setCheckMarks
    // still sets every mark from the controller.
    auto* keys = new QActionGroup(sort);
    for (const auto& [key, command] :
         {std::pair{u"MENU_SORT_BYACTIONTYPE", kCmdSortByActionType},
          std::pair{u"MENU_SORT_BYOCURRENCEORDER", kCmdSortByOccurrenceOrder},
          std::pair{u"MENU_SORT_BYDAYTIME", kCmdSortByDayTime},
          std::pair{u"MENU_SORT_BYOCURRENCETYPE", kCmdSortByOccurrenceType}}) {
        QAction* entry = ceui::addCommand(sort, context_.text(key), command);
        entry->setCheckable(true);
        keys->addAction(entry);
    }
    sort->addSeparator();
    auto* direction = new QActionGroup(sort);
    for (const auto& [key, command] : {std::pair{u"MENU_SORT_ASCENDING", kCmdAscending},
                                       std::pair{u"MENU_SORT_DESCENDING", kCmdDescending}}) {
        QAction* entry = ceui::addCommand(sort, context_.text(key), command);
        entry->setCheckable(true);
        direction->addAction(entry);
    }
    mainMenu_->addSeparator();
    ceui::addCommand(mainMenu_, context_.text(u"MENU_SETTINGS"), kCmdSettings);
    ceui::addCommand(mainMenu_, context_.text(u"MENU_ABOUT"), kCmdAbout);
    ceui::addCommand(mainMenu_, context_.text(u"MENU_EXIT"), kCmdExit);

    softKeys_->setMenu(ceui::SoftKey::Left, context_.text(u"BTN_ACTION"), actionMenu_);
    softKeys_->setMenu(ceui::SoftKey::Right, context_.text(u"BTN_MENU"), mainMenu_);
    // Marks are set once here so that the menus are right before the first showRows.
    setCheckMarks();
}

void MainWindow::setMenuStates() {
    const MenuStates states = controller_.menuStates();
    // These five need a selected row and are switched together by one flag.
    for (const int command :
         {kCmdEdit, kCmdDelete, kCmdToggleEnabled, kCmdDuplicate, kCmdTestRun}) {
        ceui::findCommand(actionMenu_, command)->setEnabled(states.rowCommandsEnabled);
    }
    // The toggle and skip entries also change their text, from keys the controller chooses.
    ceui::findCommand(actionMenu_, kCmdToggleEnabled)
        ->setText(context_.text(states.toggleEnabledKey));
    QAction* skip = ceui::findCommand(actionMenu_, kCmdSkipNext);
    skip->setText(context_.text(states.skipNextKey));
    skip->setEnabled(states.skipNextEnabled);
}

void MainWindow::setCheckMarks() {
    const CheckMarks marks = controller_.checkMarks();
    for (const int command : {kCmdSortByActionType, kCmdSortByDayTime, kCmdSortByOccurrenceType,
                              kCmdSortByOccurrenceOrder}) {
        ceui::findCommand(mainMenu_, command)->setChecked(command == marks.sortCommand);
    }
    ceui::findCommand(mainMenu_, kCmdAscending)
        ->setChecked(marks.directionCommand == kCmdAscending);
    ceui::findCommand(mainMenu_, kCmdDescending)
        ->setChecked(marks.directionCommand == kCmdDescending);
    ceui::findCommand(mainMenu_, kCmdShowDisabled)->setChecked(marks.showDisabled);
    ceui::findCommand(mainMenu_, kCmdShowOutdated)->setChecked(marks.showOutdated);
    ceui::findCommand(mainMenu_, kCmdFilter)->setChecked(marks.filter);
}

void MainWindow::selectRowInView(bool scroll) {
    const int row = controller_.rows().selected();
    QItemSelectionModel* selection = list_->selectionModel();
    // Signals are blocked so that setting the current index does not reach the currentChanged
    // handler, which would select again in the controller and redo the menu states.
    const QSignalBlocker quiet(selection);
    if (row < 0) {
        selection->clearSelection();
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return;
    }
    const QModelIndex index = model_->index(row);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (scroll) list_->scrollTo(index);
}

void MainWindow::showRows() {
    model_->reload();
    // Runs after the reload so the selected row's index comes from the new rows.
    selectRowInView(true);
    list_->viewport()->update();
    setMenuStates();
    setCheckMarks();
}

void MainWindow::refresh() {
    ceui::WaitCursor wait;
    // Cleared before the controller refreshes, so a paint during or after it can post the next
    // refresh.
    refreshPosted_ = false;
    controller_.refresh();
    showRows();
}

// The pending changes are applied first, with their result dropped, and the list is rebuilt either
// way.
void MainWindow::storageChanged() {
    (void)controller_.access().applyPending();
    refresh();
}

void MainWindow::confirmAndDelete() {
    if (controller_.rows().selectedEvent() == nullptr) return;
    const int answer =
        ceui::messageBox(list_, context_.text(u"MSG_CONFIRM_DELETE"), context_.text(u"APP_NAME"),
                         ceui::MessageButtons::YesNo, ceui::MessageIcon::Question);
    // Any answer but Yes keeps the event and gives the focus back to the list.
    if (answer != ceui::kAnswerYes) {
        list_->setFocus();
        return;
    }
    (void)controller_.deleteSelected();
    showRows();
}

void MainWindow::testRun() {
    ORVItem event;
    {
        // The access lives only for this block: the event is copied out, so the warning box and
        // the run that follow work on the copy after the access is gone.
        auto access = controller_.access();
        const ORVItem* selected = controller_.rows().selectedEvent();
        if (selected == nullptr) return;
        event = *selected;
    }
    // The copy is tested with the list as the owner of any message box.
    testRunOf(event, list_);
}

void MainWindow::testRunOf(const ORVItem& event, QWidget* owner) {
    const auto warning = testRunWarning(event, context_.texts);
    // Without a warning text the method returns without asking and without starting a run.
    if (!warning) return;
    const int answer =
        ceui::messageBox(owner, QString::fromStdU16String(*warning), context_.text(u"APP_NAME"),
                         ceui::MessageButtons::YesNo, ceui::MessageIcon::Exclamation);
    if (answer != ceui::kAnswerYes) return;
    // A file that cannot be made and a runner that cannot start are not reported.
    (void)startTestRun(context_.device, context_.moduleFolder, event);
}

void MainWindow::newEvent() {
    std::unique_ptr<ORVItem> event;
    {
        auto access = controller_.access();
        event = access->createItem();
    }
    // createItem may give nothing; in that case the editor is not opened.
    if (!event) return;
    const auto testRunRequest = [this](const ORVItem& working) { testRunOf(working, this); };
    const auto browse = [this](std::u16string_view text) { return browseFile(text); };
    // Only a result of 1 (Done) adds the event; addNew takes it over, and a null answer leaves the
    // rows as they were.
    if (editEvent(this, context_, *event, testRunRequest, execDialog, browse) != 1) return;
    if (controller_.addNew(std::move(event)) != nullptr) showRows();
}

void MainWindow::editSelected() {
    ORVItem copy;
    {
        auto access = controller_.access();
        const ORVItem* selected = controller_.rows().selectedEvent();
        if (selected == nullptr) return;
        copy = *selected;
    }
    // The editor works on the copy, so Cancel needs no undo and the live event is untouched until
    // Done.
    EventEditor editor(this, context_, copy);
    editor.testRunRequest = [this](const ORVItem& working) { testRunOf(working, this); };
    editor.execDialog = execDialog;
    editor.browseFile = [this](std::u16string_view text) { return browseFile(text); };
    // Any result but kCommandOk, whether from exec or from execDialog, leaves the event as it was.
    if (runDialog(editor) != ceui::kCommandOk) return;
    {
        // The runner may have written the event's run state while the sheet was open: only the
        // fields the pages edit go back.
        auto access = controller_.access();
        ORVItem* live = access->find(copy.uid);
        // If no event with this uid is left, the edits are dropped and nothing is redrawn.
        if (live == nullptr) return;
        // editor.scheduleShown() is passed along with the working copy, so what is copied back
        // also depends on it.
        assignEditedFields(editor.workingCopy(), *live, editor.scheduleShown());
    }
    controller_.edited();
    showRows();
}

int MainWindow::runDialog(QDialog& dialog) {
    return execDialog ? execDialog(dialog) : dialog.exec();
}

std::optional<std::u16string> MainWindow::browseFile(std::u16string_view fieldText) {
    return selectFile(this, context_, files_, fieldText, execDialog);
}

void MainWindow::help() {
    showHelp(context_.device, context_.texts.helpFileName() + u"#Main_Contents");
}

void MainWindow::onCommand(int command) {
    switch (command) {
        case kCmdNew:
            newEvent();
            break;
        case kCmdEdit:
            editSelected();
            break;
        case kCmdDuplicate:
            if (controller_.duplicateSelected()) showRows();
            break;
        case kCmdDelete:
            confirmAndDelete();
            break;
        case kCmdToggleEnabled: {
            // The wait cursor lasts until both the toggle and the redraw are done.
            ceui::WaitCursor wait;
            if (controller_.toggleEnabledSelected()) showRows();
            break;
        }
        case kCmdSkipNext: {
            ceui::WaitCursor wait;
            if (controller_.toggleSkipNextSelected()) showRows();
            break;
        }
        case kCmdTestRun:
            testRun();
            break;
        case kCmdShowDisabled:
            // These flip a controller flag and redraw; the menu's check mark follows through
            // setCheckMarks in showRows.
            controller_.flipShowDisabled();
            showRows();
            break;
        case kCmdShowOutdated:
            controller_.flipShowOutdated();
            showRows();
            break;
        case kCmdFilter: {
            // The dialog works on a copy of the view; the controller receives the new one only
            // after Done.
            const ORVList::View before = controller_.view();
            FilterDialog dialog(this, context_, before);
            if (runDialog(dialog) == ceui::kCommandOk) {
                controller_.applyFilter(dialog.view());
                showRows();
            }
            break;
        }
        case kCmdSortByActionType:
        case kCmdSortByDayTime:
        case kCmdSortByOccurrenceType:
        case kCmdSortByOccurrenceOrder:
            // All four sort cases share this line, with sortKeyOfCommand turning the command into
            // its key.
            controller_.setSortKey(static_cast<unsigned>(sortKeyOfCommand(command)));
            showRows();
            break;
        case kCmdAscending:
        case kCmdDescending:
            // The direction is one flag: Ascending sets it and Descending clears it.
            controller_.setAscending(command == kCmdAscending);
            showRows();
            break;
        case kCmdSettings: {
            // The options dialog stores its own settings; its result is not needed here, and the
            // list is not redrawn.
            OptionsDialog dialog(this, context_);
            (void)runDialog(dialog);
            break;
        }
        case kCmdAbout: {
            InfoBoxDialog box(this, context_, pictures_, aboutText());
            (void)runDialog(box);
            break;
        }
        case kCmdHelp:
            help();
            break;
        case kCmdExit:
            // Exit goes through close(), so closeEvent saves the view just as it does for any
            // other close.
            close();
            break;
        case kCmdMenuStates:
            setMenuStates();
            break;
        case kCmdRefresh:
            refresh();
            break;
        default:
            break;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Without a registry the view is not saved; a failed write is ignored and the window closes
    // anyway.
    if (auto registry = context_.device.registry()) {
        (void)writeViewSettings(**registry, controller_.view());
    }
    QWidget::closeEvent(event);
}

}  // namespace orlavo::editor
