// The sheet's routing between its pages: which check fails first, which page comes to the front
// and which field gets the focus; and an accepted edit keeping the runner's state.
#include "editor/model/sheet_state.h"

#include <gtest/gtest.h>

namespace orlavo::editor {
namespace {

// The file check handed to validate; it reports that no file exists.
bool noFile(std::u16string_view) {
    return false;
}

// Position 3 picks the weekly type, as the expected MSG_NO_DAYS_CHECKED shows, and no day is
// ticked.
ScheduleForm weeklyWithoutDays() {
    ScheduleForm schedule;
    schedule.occurrencePos = 3;
    schedule.weekDays = 0;
    return schedule;
}

// An SMS action with text but no number, which the action check refuses with MSG_NO_SMSPHONE.
ActionForm smsWithoutRecipients() {
    ActionForm action;
    action.switchTo(actionPosition(SEND_SMS));
    action.smsText = u"hi";
    return action;
}

// Both forms fail and the schedule's message wins. The first activateActionPage asks for the
// schedule page with no focus control (0); the second call no longer asks for it.
TEST(SheetState, ScheduleCheckComesFirstAndBringsTheSchedulePage) {
    SheetState sheet;
    const ScheduleForm schedule = weeklyWithoutDays();
    const auto failure = sheet.validate(&schedule, smsWithoutRecipients(), noFile, true);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->messageKey, "MSG_NO_DAYS_CHECKED");
    const auto activation = sheet.activateActionPage();
    EXPECT_TRUE(activation.showSchedulePage);
    EXPECT_EQ(activation.focusControl, 0);
    EXPECT_FALSE(sheet.activateActionPage().showSchedulePage);  // only once
}

// With one day ticked only the action fails. The first activation focuses the number field, and
// the second gives 0, so the pending focus is used once.
TEST(SheetState, ActionFailureOnDoneFocusesItsField) {
    SheetState sheet;
    ScheduleForm schedule = weeklyWithoutDays();
    schedule.weekDays = 1;
    const auto failure = sheet.validate(&schedule, smsWithoutRecipients(), noFile, true);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->messageKey, "MSG_NO_SMSPHONE");
    const auto activation = sheet.activateActionPage();
    EXPECT_FALSE(activation.showSchedulePage);
    EXPECT_EQ(activation.focusControl, action_ids::kNumber);
    EXPECT_EQ(sheet.activateActionPage().focusControl, 0);
}

// A null schedule skips the schedule check, so an action with a number passes alone.
TEST(SheetState, ScheduleNeverShownIsNotChecked) {
    SheetState sheet;
    ActionForm action = smsWithoutRecipients();
    action.number = u"1";
    EXPECT_FALSE(sheet.validate(nullptr, action, noFile, true));
}

// With false, validate still records the field in focusTarget but leaves pendingFocus unset.
TEST(SheetState, TestRunFailureKeepsNoPendingFocus) {
    SheetState sheet;
    ASSERT_TRUE(sheet.validate(nullptr, smsWithoutRecipients(), noFile, false));
    EXPECT_FALSE(sheet.pendingFocus);
    EXPECT_EQ(sheet.focusTarget, action_ids::kNumber);
}

// The stored copy stands for the item as the runner left it. The edited action, schedule and
// enabled fields are copied over, while the stored skipNext, snooze time, snooze count and uid
// stay.
TEST(AssignEditedFields, KeepsTheRunStateWrittenMeanwhile) {
    ORVItem original;
    original.uid = 77;
    ORVItem edited = original;
    edited.actionType = SWITCH_WIFI;
    edited.actionParam = 1;
    edited.occurrenceType = kWeekly;
    edited.weekDays = 3;
    edited.enabled = 0;
    // The runner snoozed the stored event while the sheet was open.
    ORVItem stored = original;
    stored.skipNext = 1;
    stored.snoozeTime = 12345;
    stored.snoozeCount = 2;
    // true also copies the schedule fields; false leaves them, as keepsSchedule below shows.
    assignEditedFields(edited, stored, true);
    EXPECT_EQ(stored.actionType, SWITCH_WIFI);
    EXPECT_EQ(stored.actionParam, 1);
    EXPECT_EQ(stored.occurrenceType, kWeekly);
    EXPECT_EQ(stored.weekDays, 3u);
    EXPECT_EQ(stored.enabled, 0u);
    EXPECT_EQ(stored.skipNext, 1);
    EXPECT_EQ(stored.snoozeTime, 12345u);
    EXPECT_EQ(stored.snoozeCount, 2u);
    EXPECT_EQ(stored.uid, 77u);

    // With false the occurrence type stays at the kOnce of the original, while the action is still
    // copied.
    ORVItem keepsSchedule = original;
    assignEditedFields(edited, keepsSchedule, false);
    EXPECT_EQ(keepsSchedule.occurrenceType, kOnce);
    EXPECT_EQ(keepsSchedule.actionType, SWITCH_WIFI);
}

}  // namespace
}  // namespace orlavo::editor
