/*
 * Tests the contact picker, which lists only a device's contacts that have a number and returns
 * the one picked, or nothing. chooseContact blocks while its dialog is modal, so the interactive
 * test drives it from a zero-delay timer that finds the dialog through the active modal widget.
 * With ContactChooserAnswers alive, chooseContact takes answers from a queue instead, so it does
 * not block and needs no owner.
 */
#include "platform/ui/contact_chooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "platform/store/device_db.h"
#include "tests/support/temp_device.h"

namespace {

// A device whose contacts are a name with a number, one without a number, and another.
class ContactChooserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The device's database is filled before each test, so every chooser reads the same three
        // contacts.
        auto db = ce::DeviceDb::open(device_.root());
        ASSERT_TRUE(db);
        for (const ce::Contact& c :
             {ce::Contact{u"Anna Berg", u"+49 170 111"}, ce::Contact{u"No Number", u""},
              ce::Contact{u"Carl Dorn", u"(030) 222-33"}}) {
            ASSERT_TRUE(ce::addContact(*db, c));
        }
    }
    orlavo::test::TempDevice device_;
};

TEST_F(ContactChooserTest, ListsOnlyContactsWithANumberAndGivesThePickedOne) {
    QWidget owner;
    owner.resize(240, 320);
    owner.show();
    // The chooser blocks: a timer picks the second listed contact once it is up.
    QTimer::singleShot(0, [] {
        auto* chooser = qobject_cast<ceui::ContactChooser*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        // Of three contacts only two have a number, so row 1 is "Carl Dorn".
        EXPECT_EQ(chooser->list()->count(), 2);
        // The chooser takes its size from the owner window.
        EXPECT_EQ(chooser->size(), QSize(240, 320));
        chooser->list()->setCurrentRow(1);
        // The left soft key accepts the current row; below, the right soft key cancels.
        chooser->softKeys()->press(ceui::SoftKey::Left);
    });
    const auto picked = ceui::chooseContact(&owner, device_.root());
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->name, u"Carl Dorn");
    EXPECT_EQ(picked->number, u"(030) 222-33");

    QTimer::singleShot(0, [] {
        auto* chooser = qobject_cast<ceui::ContactChooser*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooser->softKeys()->press(ceui::SoftKey::Right);
    });
    EXPECT_FALSE(ceui::chooseContact(&owner, device_.root()).has_value());
}

TEST_F(ContactChooserTest, TestsAnswerTheChooserFromAQueue) {
    // Each answer is a row of the listed contacts or nullopt for cancel; row 7 does not exist, and
    // a fifth question finds the queue empty.
    ceui::ContactChooserAnswers answers({0, std::nullopt, 1, 7});
    EXPECT_EQ(ceui::chooseContact(nullptr, device_.root())->name, u"Anna Berg");
    EXPECT_FALSE(ceui::chooseContact(nullptr, device_.root()).has_value());
    EXPECT_EQ(ceui::chooseContact(nullptr, device_.root())->name, u"Carl Dorn");
    EXPECT_FALSE(ceui::chooseContact(nullptr, device_.root()).has_value());  // no such row
    EXPECT_FALSE(ceui::chooseContact(nullptr, device_.root()).has_value());  // queue empty
    // Every call is counted, including the two that got no contact.
    EXPECT_EQ(answers.asked(), 5);
}

TEST(ContactChooserEmptyTest, WithoutContactsSelectIsGreyed) {
    // The contact without a number is dropped, so the list is empty, nothing is selected and the
    // left soft key is disabled.
    ceui::ContactChooser chooser(nullptr, {ce::Contact{u"No Number", u""}}, QSize(240, 320));
    EXPECT_EQ(chooser.list()->count(), 0);
    EXPECT_FALSE(chooser.selected().has_value());
    EXPECT_FALSE(chooser.softKeys()->keyEnabled(ceui::SoftKey::Left));
}

}  // namespace
