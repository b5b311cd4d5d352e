/*
 * Tests the message box helpers. While a MessageBoxAnswers queue exists, messageBox does not show
 * anything: it takes each answer from the queue and records every box it was asked for.
 * makeMessageBox builds the QMessageBox for a button kind and icon kind, and escapeAnswer gives
 * the answer for closing without a button. Without a queue, messageBox shows a real box and
 * returns the button a person clicks.
 */
#include "platform/ui/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace {

using ceui::MessageButtons;
using ceui::MessageIcon;

TEST(MessageBoxTest, AnswersComeFromTheQueueAndEveryBoxIsRecorded) {
    QWidget owner;
    // The queue starts with one answer; push adds more to its end.
    ceui::MessageBoxAnswers answers({ceui::kAnswerNo});
    EXPECT_EQ(ceui::messageBox(&owner, "Delete the event?", "Orlavo", MessageButtons::YesNo,
                               MessageIcon::Question),
              ceui::kAnswerNo);
    answers.push(ceui::kAnswerYes);
    EXPECT_EQ(ceui::messageBox(&owner, "Run it now?", "Orlavo", MessageButtons::YesNo,
                               MessageIcon::Exclamation),
              ceui::kAnswerYes);
    // An empty queue answers as a box closed without a button.
    EXPECT_EQ(ceui::messageBox(nullptr, "Can't find resource file!", "Info", MessageButtons::Ok,
                               MessageIcon::Error),
              ceui::kAnswerOk);

    // Each of the three calls is recorded, including the one that found the queue empty.
    ASSERT_EQ(answers.shown().size(), 3u);
    const auto& first = answers.shown()[0];
    EXPECT_EQ(first.owner, &owner);
    EXPECT_EQ(first.text, "Delete the event?");
    EXPECT_EQ(first.caption, "Orlavo");
    EXPECT_EQ(first.buttons, MessageButtons::YesNo);
    EXPECT_EQ(first.icon, MessageIcon::Question);
    EXPECT_EQ(first.answer, ceui::kAnswerNo);
    // A box asked for without an owner is recorded with a null owner.
    EXPECT_EQ(answers.shown()[2].owner, nullptr);
    EXPECT_EQ(answers.shown()[2].icon, MessageIcon::Error);
}

// Each case pairs a button kind and icon kind with the Qt buttons and icon they must produce, and
// with the answer for closing the box.
TEST(MessageBoxTest, BoxesCarryTheButtonsIconAndEscapeOfTheirKind) {
    struct Case {
        MessageButtons buttons;
        MessageIcon icon;
        QMessageBox::StandardButtons standard;
        QMessageBox::Icon standardIcon;
        int escape;
    };
    // The close answer is Cancel when a Cancel button is present; otherwise it is No for Yes/No
    // and Ok for Ok.
    const Case cases[] = {
        {MessageButtons::Ok, MessageIcon::Error, QMessageBox::Ok, QMessageBox::Critical,
         ceui::kAnswerOk},
        {MessageButtons::OkCancel, MessageIcon::Information, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Information, ceui::kAnswerCancel},
        {MessageButtons::YesNo, MessageIcon::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Question, ceui::kAnswerNo},
        {MessageButtons::YesNoCancel, MessageIcon::Exclamation,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning,
         ceui::kAnswerCancel},
        {MessageButtons::Ok, MessageIcon::None, QMessageBox::Ok, QMessageBox::NoIcon,
         ceui::kAnswerOk},
    };
    QWidget owner;
    for (const auto& c : cases) {
        // makeMessageBox only builds the box, so its buttons, icon, text, title and parent can be
        // checked without showing it.
        const auto box = ceui::makeMessageBox(&owner, "text", "caption", c.buttons, c.icon);
        EXPECT_EQ(box->standardButtons(), c.standard);
        EXPECT_EQ(box->icon(), c.standardIcon);
        EXPECT_EQ(box->text(), "text");
        EXPECT_EQ(box->windowTitle(), "caption");
        EXPECT_EQ(box->parentWidget(), &owner);
        EXPECT_EQ(ceui::escapeAnswer(c.buttons), c.escape);
    }
}

TEST(MessageBoxTest, AShownBoxAnswersTheButtonAPersonChose) {
    QWidget owner;
    owner.show();
    // The box blocks: a timer chooses "No" once it is up.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(
        ceui::messageBox(&owner, "Delete?", "Orlavo", MessageButtons::YesNo, MessageIcon::Question),
        ceui::kAnswerNo);
}

}  // namespace
