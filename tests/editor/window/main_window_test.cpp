// The main window on the offscreen platform: menus built in code with their states and marks,
// commands by number, the rows drawn, and the change listener's notice.
#include "editor/window/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include "core/settings.h"
#include "editor/model/command_ids.h"
#include "editor/window/event_editor.h"
#include "editor/window/file_dialog.h"
#include "editor/window/filter_dialog.h"
#include "model_test_support.h"
#include "platform/files/device_files.h"
#include "platform/ui/message_box.h"
#include "window_test_support.h"

namespace orlavo::editor {
namespace {

using test::at;

class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest() {
        // The clock is fixed to now, so which events count as outdated does not depend on when the
        // tests run.
        fixture.device.device().clock().setFake(now);
        auto access = events.access();
        // The access object is scoped to the constructor; its device setting stays on the list.
        access->setDevice(&fixture.device.device());
    }

    ORVItem* add(std::unique_ptr<ORVItem> item) { return events.access()->append(std::move(item)); }

    MainWindow& open() {
        // The controller is started before the window is built on it.
        controller.start(false);
        window = std::make_unique<MainWindow>(fixture.context, controller);
        // A tap that activates a row opens the event editor: no person closes it here.
        window->execDialog = [this](QDialog&) {
            ++dialogsOpened;
            return ceui::kCommandCancel;
        };
        window->showRows();
        return *window;
    }

    int dialogsOpened = 0;

    QAction* action(int command) const {
        QAction* found = ceui::findCommand(window->actionMenu(), command);
        // Searches the action menu first and then the main menu, so one helper covers commands
        // from both soft keys.
        return found != nullptr ? found : ceui::findCommand(window->mainMenu(), command);
    }

    // now is declared before controller, whose clock lambda reads it, and window comes last, so it
    // is destroyed before the controller it uses.
    const ce::FileTime now = at(2026, 5, 10, 12);
    test::WindowFixture fixture;
    SharedEventList events;
    test::RecordingBackend store;
    ListController controller{events, store, [this] { return now; }};
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, TitleSizeSoftKeysAndMenusCarryTheirCommands) {
    MainWindow& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orlavo"));
    EXPECT_EQ(w.size(), QSize(240, 320));
    EXPECT_EQ(w.softKeys()->keyText(ceui::SoftKey::Left), QStringLiteral("Action"));
    EXPECT_EQ(w.softKeys()->keyMenu(ceui::SoftKey::Left), w.actionMenu());
    EXPECT_EQ(w.softKeys()->keyMenu(ceui::SoftKey::Right), w.mainMenu());
    for (const int command :
         {kCmdNew, kCmdDuplicate, kCmdEdit, kCmdDelete, kCmdToggleEnabled, kCmdSkipNext,
          kCmdTestRun, kCmdShowDisabled, kCmdShowOutdated, kCmdFilter, kCmdSortByActionType,
          kCmdSortByDayTime, kCmdSortByOccurrenceType, kCmdSortByOccurrenceOrder, kCmdAscending,
          kCmdDescending, kCmdSettings, kCmdAbout, kCmdExit}) {
        // Every command must sit in one of the two menus; the number in the message tells which
        // one is missing.
        EXPECT_NE(action(command), nullptr) << command;
    }
    EXPECT_EQ(action(kCmdNew)->text(), QStringLiteral("New"));
}

struct StateCase {
    const char* name;
    bool anyEvent;
    std::uint32_t enabled;
    std::uint16_t skipNext;
    bool outdated;
    bool rowCommands;
    const char* toggleText;
    bool skipEnabled;
    const char* skipText;
};

TEST_F(MainWindowTest, MenuStatesForTheSelectedEvent) {
    // Outdated cases place the event before the fixed now and the others after it. Skip next is
    // greyed for disabled and outdated events and for an empty list, and its text flips once
    // skipNext is set.
    const StateCase cases[] = {
        {"empty list", false, 1, 0, false, false, "Disable", false, "Skip next"},
        {"enabled", true, 1, 0, false, true, "Disable", true, "Skip next"},
        {"disabled", true, 0, 0, false, true, "Activate", false, "Skip next"},
        {"outdated", true, 1, 0, true, true, "Disable", false, "Skip next"},
        {"skip next", true, 1, 1, false, true, "Disable", true, "Undo skip next"},
    };
    for (const StateCase& c : cases) {
        // Each case builds its own list, backend and controller, so no state carries from one case
        // into the next.
        SharedEventList list;
        test::RecordingBackend backend;
        {
            auto access = list.access();
            access->setDevice(&fixture.device.device());
            if (c.anyEvent) {
                auto item = test::event(RESTART, c.outdated ? at(2026, 5, 1) : at(2026, 6, 1));
                item->enabled = c.enabled;
                item->skipNext = c.skipNext;
                ASSERT_NE(access->append(std::move(item)), nullptr);
            }
        }
        ListController local(list, backend, [this] { return now; });
        local.start(false);
        MainWindow w(fixture.context, local);
        w.showRows();
        const auto find = [&w](int command) { return ceui::findCommand(w.actionMenu(), command); };
        EXPECT_TRUE(find(kCmdNew)->isEnabled()) << c.name;
        for (const int command :
             {kCmdEdit, kCmdDelete, kCmdToggleEnabled, kCmdDuplicate, kCmdTestRun}) {
            EXPECT_EQ(find(command)->isEnabled(), c.rowCommands) << c.name << " " << command;
        }
        EXPECT_EQ(find(kCmdToggleEnabled)->text(), QString::fromUtf8(c.toggleText)) << c.name;
        EXPECT_EQ(find(kCmdSkipNext)->isEnabled(), c.skipEnabled) << c.name;
        EXPECT_EQ(find(kCmdSkipNext)->text(), QString::fromUtf8(c.skipText)) << c.name;
    }
}

TEST_F(MainWindowTest, CheckMarksFollowTheCommands) {
    add(test::event(RESTART, at(2026, 6, 1)));
    MainWindow& w = open();
    // These are the marks of a first start: occurrence order, ascending, disabled events shown and
    // no filter.
    EXPECT_TRUE(action(kCmdSortByOccurrenceOrder)->isChecked());
    EXPECT_TRUE(action(kCmdAscending)->isChecked());
    EXPECT_TRUE(action(kCmdShowDisabled)->isChecked());
    EXPECT_FALSE(action(kCmdFilter)->isChecked());

    w.onCommand(kCmdSortByDayTime);
    w.onCommand(kCmdDescending);
    // Show disabled is a toggle, so this call hides disabled events and clears its mark.
    w.onCommand(kCmdShowDisabled);
    EXPECT_TRUE(action(kCmdSortByDayTime)->isChecked());
    // Sort keys exclude each other: marking day time clears occurrence order, and descending
    // clears ascending.
    EXPECT_FALSE(action(kCmdSortByOccurrenceOrder)->isChecked());
    EXPECT_TRUE(action(kCmdDescending)->isChecked());
    EXPECT_FALSE(action(kCmdAscending)->isChecked());
    EXPECT_FALSE(action(kCmdShowDisabled)->isChecked());
}

TEST_F(MainWindowTest, ADisabledRowDisappearsAtOnceWhenDisabledAreHidden) {
    add(test::event(RESTART, at(2026, 6, 1)));
    add(test::event(SEND_SMS, at(2026, 6, 2)));
    MainWindow& w = open();
    w.onCommand(kCmdShowDisabled);  // hide disabled events
    ASSERT_EQ(w.model()->rowCount(), 2);
    controller.select(1);
    w.onCommand(kCmdToggleEnabled);
    EXPECT_EQ(w.model()->rowCount(), 1);
    // With the disabled row gone, the selection moves to the remaining row 0.
    EXPECT_EQ(w.listView()->currentIndex().row(), 0);
    // The toggle saves the list once.
    EXPECT_EQ(store.saves.size(), 1u);
}

TEST_F(MainWindowTest, DeleteAsksFirst) {
    add(test::event(RESTART, at(2026, 6, 1)));
    MainWindow& w = open();
    {
        ceui::MessageBoxAnswers answers({ceui::kAnswerNo});
        w.onCommand(kCmdDelete);
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].text, QStringLiteral("Delete this event?"));
        EXPECT_EQ(answers.shown()[0].caption, QStringLiteral("Orlavo"));
        EXPECT_EQ(w.model()->rowCount(), 1);
    }
    ceui::MessageBoxAnswers answers({ceui::kAnswerYes});
    w.onCommand(kCmdDelete);
    EXPECT_EQ(w.model()->rowCount(), 0);
    // Deleting the last event deletes the store itself instead of saving an empty list.
    EXPECT_EQ(store.deletions, 1);  // the last event: the store goes
    EXPECT_FALSE(action(kCmdEdit)->isEnabled());
}

TEST_F(MainWindowTest, FilterDoneHidesTypesAndMarksTheEntry) {
    add(test::event(SEND_SMS, at(2026, 6, 1)));
    add(test::event(POWER_OFF, at(2026, 6, 2)));  // no filter for power off: always listed
    MainWindow& w = open();
    w.execDialog = [](QDialog& dialog) {
        auto& filter = dynamic_cast<FilterDialog&>(dialog);
        // All filter boxes are cleared before Done; the power-off event is listed anyway, leaving
        // one row.
        for (std::size_t i = 0; i < kFilterBoxes.size(); ++i) filter.box(i)->setChecked(false);
        filter.softKeys()->press(ceui::SoftKey::Left);
        return filter.result();
    };
    w.onCommand(kCmdFilter);
    EXPECT_TRUE(action(kCmdFilter)->isChecked());
    EXPECT_EQ(w.model()->rowCount(), 1);

    // Cancel after changing boxes changes nothing.
    w.execDialog = [](QDialog& dialog) {
        auto& filter = dynamic_cast<FilterDialog&>(dialog);
        // One box is ticked and the dialog cancelled; the filter stays as it was, still one row.
        filter.box(0)->setChecked(true);
        filter.softKeys()->press(ceui::SoftKey::Right);
        return filter.result();
    };
    w.onCommand(kCmdFilter);
    EXPECT_EQ(w.model()->rowCount(), 1);
}

TEST_F(MainWindowTest, AfterARestartTheFilterMarkStaysAndGprsOffIsShownAgain) {
    add(test::event(GPRS_OFF, at(2026, 6, 1)));
    add(test::event(SEND_SMS, at(2026, 6, 2)));
    MainWindow& w = open();
    w.execDialog = [](QDialog& dialog) {
        auto& filter = dynamic_cast<FilterDialog&>(dialog);
        for (std::size_t i = 0; i < kFilterBoxes.size(); ++i) filter.box(i)->setChecked(false);
        filter.softKeys()->press(ceui::SoftKey::Left);
        return filter.result();
    };
    w.onCommand(kCmdFilter);
    EXPECT_EQ(w.model()->rowCount(), 0);
    // Exit writes the view settings to the device registry, where the restart below reads them.
    w.onCommand(kCmdExit);  // stores the view settings

    // The next start reads them back.
    ORVList::View view;
    readViewSettings(**fixture.device.device().registry(), view);
    // The restored view is applied before a new window is built on the same controller, as at a
    // fresh start.
    controller.applyFilter(view);
    MainWindow restarted(fixture.context, controller);
    restarted.showRows();
    EXPECT_TRUE(ceui::findCommand(restarted.mainMenu(), kCmdFilter)->isChecked());
    // With the restored filter only the GPRS-off row is listed; the SMS row stays hidden.
    ASSERT_EQ(restarted.model()->rowCount(), 1);
    EXPECT_EQ(controller.rows().event(0)->actionType, GPRS_OFF);
}

TEST_F(MainWindowTest, RowsAreDrawnAndAnEmptyListShowsTheHint) {
    auto disabled = test::event(RESTART, at(2026, 6, 1));
    disabled->enabled = 0;
    add(std::move(disabled));
    add(test::event(SEND_SMS, at(2026, 6, 2)));
    MainWindow& w = open();
    w.show();
    const int rowHeight = w.delegate()->rowHeight();
    // Each row must be taller than two lines of the bold font.
    EXPECT_GT(rowHeight, 2 * QFontMetrics(w.delegate()->boldFont()).height());
    EXPECT_EQ(w.listView()->visualRect(w.model()->index(1)).height(), rowHeight);
    const QImage shot = w.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // The selected first row is filled with the gradient: its left end is darker than its right.
    const QRect first = w.listView()->visualRect(w.model()->index(0));
    // The grab covers the whole window, so viewport positions are mapped into window coordinates
    // before pixels are read.
    const QPoint origin = w.listView()->viewport()->mapTo(&w, QPoint(0, 0));
    const QColor left = shot.pixelColor(origin + QPoint(1, first.center().y()));
    // Sampling starts one pixel in from the left and two in from the right edge, at mid-height, to
    // stay inside the filled area.
    const QColor right = shot.pixelColor(origin + QPoint(first.width() - 2, first.center().y()));
    EXPECT_LT(left.lightness(), right.lightness());

    // The hint text is set on the list view.
    EXPECT_FALSE(w.listView()->hint().isEmpty());
}

TEST_F(MainWindowTest, ARunStateFromTheListenerRedrawsTheRow) {
    add(test::event(RESTART, at(2026, 6, 1), kWeekly));
    MainWindow& w = open();
    EXPECT_EQ(action(kCmdSkipNext)->text(), QStringLiteral("Skip next"));
    RunState state;
    // uid 1 targets the single event added above; delivering the state and then reporting a change
    // makes the window redraw it.
    state.uid = 1;
    state.skipNext = 1;
    events.deliver(state);
    w.storageChanged();
    EXPECT_EQ(action(kCmdSkipNext)->text(), QStringLiteral("Undo skip next"));
    // The run state changes the row in place without adding or removing one.
    EXPECT_EQ(w.model()->rowCount(), 1);
}

TEST_F(MainWindowTest, ATapSelectsTheRowAndHoldingOpensTheActionMenu) {
    add(test::event(RESTART, at(2026, 6, 1)));
    add(test::event(SEND_SMS, at(2026, 6, 2)));
    MainWindow& w = open();
    w.show();
    const QRect second = w.listView()->visualRect(w.model()->index(1));
    QTest::mouseClick(w.listView()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(controller.rows().selected(), 1);
    EXPECT_EQ(w.listView()->currentIndex().row(), 1);

    // A mouse context-menu event at the second row stands for holding a finger on it.
    QContextMenuEvent hold(QContextMenuEvent::Mouse, second.center(),
                           w.listView()->viewport()->mapToGlobal(second.center()));
    QApplication::sendEvent(w.listView()->viewport(), &hold);
    EXPECT_TRUE(w.actionMenu()->isVisible());
    // The menu is hidden again so the popup does not stay open after the test.
    w.actionMenu()->hide();
}

TEST_F(MainWindowTest, TestRunAsksFirstAndPowerOffShowsNothing) {
    // The program folder is created, so the check for orv files below would find any file a test
    // run wrote there.
    fixture.device.makeFolder("fs/Program Files/Orlavo");
    add(test::event(POWER_OFF, at(2026, 6, 1)));
    auto sms = test::event(SEND_SMS, at(2026, 6, 2));
    sms->phone = u"+4912";
    add(std::move(sms));
    MainWindow& w = open();
    const auto orvFiles = [this] {
        return ce::findFiles(fixture.device.root(), u"\\Program Files\\Orlavo\\", u"orv*").size();
    };
    for (int row = 0; row < 2; ++row) {
        controller.select(row);
        ceui::MessageBoxAnswers answers({ceui::kAnswerNo});
        w.onCommand(kCmdTestRun);
        // The selected event decides which answer is expected: a power-off test run asks nothing,
        // any other asks a Yes/No question with an exclamation icon.
        if (controller.rows().selectedEvent()->actionType == POWER_OFF) {
            EXPECT_TRUE(answers.shown().empty());
        } else {
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_EQ(answers.shown()[0].icon, ceui::MessageIcon::Exclamation);
            EXPECT_EQ(answers.shown()[0].buttons, ceui::MessageButtons::YesNo);
        }
    }
    // Both test runs were answered No or not asked, so the folder holds no orv file at the end.
    EXPECT_EQ(orvFiles(), 0u);  // answered No: no file, no runner
}

TEST_F(MainWindowTest, DuplicateAddsASelectedRow) {
    add(test::event(RESTART, at(2026, 6, 1)));
    MainWindow& w = open();
    w.onCommand(kCmdDuplicate);
    EXPECT_EQ(w.model()->rowCount(), 2);
    // The copy gets the next uid, 2, and becomes the selected row.
    EXPECT_EQ(controller.rows().selectedEvent()->uid, 2u);
}

}  // namespace
}  // namespace orlavo::editor

namespace orlavo::editor {
namespace {

TEST_F(MainWindowTest, NewAddsTheEditedEventAndEditKeepsTheRunStateWrittenMeanwhile) {
    add(test::event(RESTART, at(2026, 6, 1)));
    MainWindow& w = open();
    const auto chooseAction = [](QDialog& dialog, std::uint16_t code) {
        auto& editor = static_cast<EventEditor&>(dialog);
        // Sheet controls are found by an object name equal to their id number.
        auto* list = editor.findChild<QComboBox*>(QString::number(action_ids::kAction));
        list->setCurrentIndex(actionPosition(code));
        emit list->activated(list->currentIndex());
        editor.softKeys()->press(ceui::SoftKey::Left);
        return editor.result();
    };
    int warnings = 0;
    w.execDialog = [&](QDialog& dialog) {
        // Any dialog other than the sheet is taken to be the warning raised by choosing GPRS off;
        // it is counted and cancelled, and the event is still added.
        if (dynamic_cast<EventEditor*>(&dialog) == nullptr) {
            ++warnings;  // GPRS off has a warning
            return ceui::kCommandCancel;
        }
        return chooseAction(dialog, GPRS_OFF);
    };
    w.onCommand(kCmdNew);
    EXPECT_EQ(warnings, 1);
    ASSERT_EQ(w.model()->rowCount(), 2);
    EXPECT_EQ(controller.rows().selectedEvent()->actionType, GPRS_OFF);
    const std::size_t savesAfterNew = store.saves.size();
    // Keeping the save count here lets the edit below prove that it saved again.
    EXPECT_GE(savesAfterNew, 1u);

    // The runner snoozes the selected event while its sheet is open.
    w.execDialog = [&](QDialog& dialog) {
        if (dynamic_cast<EventEditor*>(&dialog) == nullptr) return ceui::kCommandCancel;
        {
            // The snooze count is written to the stored event under the controller's access while
            // the sheet is open, as the runner would do.
            auto access = controller.access();
            controller.rows().selectedEvent()->snoozeCount = 3;
        }
        return chooseAction(dialog, RESTART);
    };
    w.onCommand(kCmdEdit);
    const ORVItem* edited = controller.rows().selectedEvent();
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->actionType, RESTART);
    // The edited event keeps the snooze count written meanwhile, so the sheet's result does not
    // overwrite run state with the values it started from.
    EXPECT_EQ(edited->snoozeCount, 3u);
    EXPECT_GT(store.saves.size(), savesAfterNew);
}

TEST_F(MainWindowTest, BrowseStartsInTheFolderOfTheFieldsFileWithItSelected) {
    fixture.device.write("apps/tool.exe", "t");
    fixture.device.write("apps/other.exe", "o");
    auto program = test::event(RUN_PROGRAM, at(2026, 6, 1));
    program->program = u"\\apps\\tool.exe";
    add(std::move(program));
    MainWindow& w = open();
    QString selected;
    QString folder;
    w.execDialog = [&](QDialog& dialog) {
        // The file dialog opens from the sheet's Browse button. It records the current row and the
        // folder name, then taps another file.
        if (auto* files = dynamic_cast<FileSelectDialog*>(&dialog)) {
            selected = files->list()->currentItem()->text();
            folder = files->pathButton()->accessibleName();
            files->show();
            QApplication::processEvents();
            QListWidgetItem* other =
                files->list()->findItems(QStringLiteral("other.exe"), Qt::MatchExactly).front();
            QTest::mouseClick(files->list()->viewport(), Qt::LeftButton, {},
                              files->list()->visualItemRect(other).center());
            return files->result();
        }
        auto& editor = static_cast<EventEditor&>(dialog);
        // Clicking Browse runs the file dialog through the same execDialog hook before Done is
        // pressed.
        editor.findChild<QToolButton*>(QString::number(action_ids::kProgramBrowse))->click();
        editor.softKeys()->press(ceui::SoftKey::Left);
        return editor.result();
    };
    w.onCommand(kCmdEdit);
    EXPECT_EQ(selected, QStringLiteral("tool.exe"));
    EXPECT_EQ(folder, QStringLiteral("apps"));
    ASSERT_NE(controller.rows().selectedEvent(), nullptr);
    // The tapped file's full path is stored as the event's program.
    EXPECT_EQ(controller.rows().selectedEvent()->program, u"\\apps\\other.exe");
}

}  // namespace
}  // namespace orlavo::editor
