/*
 * Tests the full-screen dialog, which takes its owner's size, or the size it is given when it has
 * no owner. It is modal, with its soft-key bar at the bottom and the content above. A soft-key
 * command first goes to onCommand, and if that does not take it, the dialog closes with the
 * command as its result.
 */
#include "platform/ui/full_screen_dialog.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

namespace {

// A dialog that handles one command of its own and leaves the others to the base.
class CountingDialog : public ceui::FullScreenDialog {
  public:
    using FullScreenDialog::FullScreenDialog;
    int handled = 0;

  protected:
    // Returning true for command 6 keeps the dialog open; false passes any other command to the
    // base, which ends the dialog.
    bool onCommand(int command) override {
        if (command != 6) return false;
        ++handled;
        return true;
    }
};

TEST(FullScreenDialogTest, CoversItsOwnersWindowAndFollowsItsSize) {
    QWidget owner;
    owner.setGeometry(0, 0, 320, 320);
    owner.show();
    ceui::FullScreenDialog dialog(&owner);
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(320, 320));
    EXPECT_TRUE(dialog.isModal());
    // The bar sits at the bottom, the content fills the rest.
    EXPECT_EQ(dialog.softKeys()->geometry().bottom(), 319);
    // The content ends on the row just above the bar, so nothing lies between them.
    EXPECT_EQ(dialog.content()->geometry().bottom() + 1, dialog.softKeys()->geometry().top());

    owner.resize(320, 240);  // a rotation
    // fitToScreen is called after the owner is resized, and it makes the dialog match the new 320
    // × 240 size.
    dialog.fitToScreen();
    EXPECT_EQ(dialog.size(), QSize(320, 240));
}

TEST(FullScreenDialogTest, WithoutOwnerItTakesTheScreenItIsGiven) {
    ceui::FullScreenDialog dialog(nullptr, QSize(480, 640));
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(480, 640));
}

TEST(FullScreenDialogTest, SoftKeyCommandsEndTheDialogUnlessItHandlesThem) {
    QWidget owner;
    owner.resize(240, 320);
    owner.show();
    CountingDialog dialog(&owner);
    dialog.softKeys()->setCommand(ceui::SoftKey::Left, "Done", ceui::kCommandOk);
    dialog.softKeys()->setCommand(ceui::SoftKey::Right, "Web", 6);
    // open() shows the dialog without blocking, so key presses can follow.
    dialog.open();

    dialog.softKeys()->press(ceui::SoftKey::Right);
    EXPECT_EQ(dialog.handled, 1);
    EXPECT_TRUE(dialog.isVisible());

    dialog.softKeys()->press(ceui::SoftKey::Left);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), ceui::kCommandOk);

    dialog.open();
    // Escape closes the dialog with kCommandCancel as its result.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), ceui::kCommandCancel);
}

}  // namespace
