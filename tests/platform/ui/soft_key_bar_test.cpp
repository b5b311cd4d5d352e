/*
 * Drives a soft key bar at the bottom of a real window through taps on its buttons, F1 and F2 key
 * presses, and its menus. A key holds a text with either a command number or a menu. Pressing a
 * command key emits commandTriggered with the number, while pressing a menu key pops the menu,
 * whose addCommand entries emit their numbers through the bar. findCommand and commandOf look
 * those numbers up on menu actions.
 */
#include "platform/ui/soft_key_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

using ceui::SoftKey;

// A 240 x 320 window with the bar at its bottom, shown and active so that its keys reach it.
class SoftKeyBarTest : public ::testing::Test {
  protected:
    // The blank widget's stretch of 1 pushes the bar to the bottom. The test waits for the window
    // to become active because QTest key clicks are only handled by the active window.
    void SetUp() override {
        window_.resize(240, 320);
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QWidget(&window_), 1);
        bar_ = new ceui::SoftKeyBar(&window_);
        layout->addWidget(bar_);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }
    // Closes a popup left open, such as the menu popped by F2, so that it cannot grab input in the
    // next test.
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }

    QWidget window_;
    ceui::SoftKeyBar* bar_ = nullptr;
};

TEST_F(SoftKeyBarTest, TapsAndHardwareKeysRunTheKeysCommands) {
    bar_->setCommand(SoftKey::Left, "Done", 1);
    bar_->setCommand(SoftKey::Right, "Cancel", 2);
    QSignalSpy commands(bar_, &ceui::SoftKeyBar::commandTriggered);

    // The right button is tapped, then F1 presses the left key and F2 the right one. The spy
    // therefore sees 2, 1, 2 in that order.
    QTest::mouseClick(bar_->button(SoftKey::Right), Qt::LeftButton);
    QTest::keyClick(&window_, Qt::Key_F1);
    QTest::keyClick(&window_, Qt::Key_F2);

    ASSERT_EQ(commands.count(), 3);
    EXPECT_EQ(commands.at(0).at(0).toInt(), 2);
    EXPECT_EQ(commands.at(1).at(0).toInt(), 1);
    EXPECT_EQ(commands.at(2).at(0).toInt(), 2);
    EXPECT_EQ(bar_->keyText(SoftKey::Left), "Done");
    EXPECT_EQ(bar_->keyCommand(SoftKey::Right), 2);
}

TEST_F(SoftKeyBarTest, GreyedOrBlankKeysDoNothing) {
    bar_->setCommand(SoftKey::Left, "Done", 1);
    bar_->setKeyEnabled(SoftKey::Left, false);
    QSignalSpy commands(bar_, &ceui::SoftKeyBar::commandTriggered);
    QSignalSpy help(bar_, &ceui::SoftKeyBar::helpRequested);

    // F1 and press() both meet the greyed left key, and F2 meets a right key that has neither a
    // command nor a menu, so no command is emitted.
    QTest::keyClick(&window_, Qt::Key_F1);
    QTest::keyClick(&window_, Qt::Key_F2);  // the right key was never given anything
    bar_->press(SoftKey::Left);
    EXPECT_EQ(commands.count(), 0);
    EXPECT_FALSE(bar_->keyEnabled(SoftKey::Left));

    // Help is Shift+F1, which must not press the left key.
    bar_->setKeyEnabled(SoftKey::Left, true);
    // With the left key enabled again, Shift+F1 must raise helpRequested exactly once and still
    // emit no command.
    QTest::keyClick(&window_, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(help.count(), 1);
    EXPECT_EQ(commands.count(), 0);
}

TEST_F(SoftKeyBarTest, AMenuKeyPopsItsMenuAndItsEntriesSendTheirCommands) {
    QMenu menu;
    // addCommand ties the number 30785 to the entry. Later the bar emits that number when the
    // entry triggers, and findCommand locates the entry by it.
    ceui::addCommand(&menu, "New", 30785);
    menu.addSeparator();
    QMenu* sort = menu.addMenu("Sort");
    QAction* ascending = ceui::addCommand(sort, "Ascending", 30811);
    bar_->setMenu(SoftKey::Right, "Menu", &menu);
    // Setting the same menu again must not send its commands twice.
    bar_->setMenu(SoftKey::Right, "Menu", &menu);
    QSignalSpy commands(bar_, &ceui::SoftKeyBar::commandTriggered);

    // A menu key emits no command of its own, and F2 makes the menu the active popup.
    QTest::keyClick(&window_, Qt::Key_F2);
    EXPECT_EQ(QApplication::activePopupWidget(), &menu);
    EXPECT_EQ(commands.count(), 0);
    // The menu rises above the bar.
    EXPECT_LE(menu.geometry().bottom(), bar_->mapToGlobal(QPoint(0, 0)).y());

    // The entries emit in trigger order, so the submenu's 30811 comes before 30785. A count of
    // exactly 2 shows that the repeated setMenu connected the entries only once.
    ascending->trigger();
    ceui::findCommand(&menu, 30785)->trigger();
    ASSERT_EQ(commands.count(), 2);
    EXPECT_EQ(commands.at(0).at(0).toInt(), 30811);
    EXPECT_EQ(commands.at(1).at(0).toInt(), 30785);

    // A key given a command instead no longer answers for the menu's entries.
    bar_->setCommand(SoftKey::Right, "Cancel", 2);
    ascending->trigger();
    EXPECT_EQ(commands.count(), 2);
}

// findCommand looks into submenus and gives null for a number no entry carries. commandOf gives -1
// for separators, for submenu actions, for plain actions and for null.
TEST(SoftKeyCommandTest, EntriesAreFoundByTheirCommandsInSubmenus) {
    QMenu menu;
    ceui::addCommand(&menu, "New", 30785);
    QAction* separator = menu.addSeparator();
    QMenu* show = menu.addMenu("Show");
    QAction* filter = ceui::addCommand(show, "Filter", 30026);
    QAction* plain = menu.addAction("No command");

    EXPECT_EQ(ceui::findCommand(&menu, 30026), filter);
    EXPECT_EQ(ceui::findCommand(&menu, 1), nullptr);
    EXPECT_EQ(ceui::commandOf(filter), 30026);
    EXPECT_EQ(ceui::commandOf(separator), -1);
    EXPECT_EQ(ceui::commandOf(show->menuAction()), -1);
    EXPECT_EQ(ceui::commandOf(plain), -1);
    EXPECT_EQ(ceui::commandOf(nullptr), -1);
}

}  // namespace
