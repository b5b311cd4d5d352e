// Pictures, marks and text styles of a row.
#include "editor/model/row_look.h"

#include <gtest/gtest.h>

#include "model_test_support.h"

namespace orlavo::editor {
namespace {

using test::at;

// Each case sets the action, parameter and volume mode on a fresh item. SWITCH_BT gives the same
// pair for 1 and 2, SWITCH_VOLUME goes by volumeMode and has no pair for mode 3, and POWER_OFF and
// the unknown action 9 also yield {0, 0}.
TEST(RowLook, ActionPicturesByActionAndState) {
    struct Case {
        std::uint16_t action;
        std::uint16_t param;
        std::uint16_t volumeMode;
        ActionPictures expected;
    };
    const Case cases[] = {
        {CALL_FORWARD, 1, 0, {323, 321}},
        {CALL_FORWARD, 0, 0, {322, 320}},
        {SEND_SMS, 0, 0, {314, 315}},
        {FLIGHT_MODE, 0, 0, {300, 302}},
        {FLIGHT_MODE, 1, 0, {301, 303}},
        {SWITCH_BT, 1, 0, {310, 312}},
        {SWITCH_BT, 2, 0, {310, 312}},
        {SWITCH_BT, 0, 0, {311, 313}},
        {RUN_PROGRAM, 0, 0, {318, 318}},
        {RESTART, 0, 0, {316, 317}},
        {GPRS_OFF, 0, 0, {325, 324}},
        {SWITCH_WIFI, 1, 0, {328, 326}},
        {SWITCH_WIFI, 0, 0, {329, 327}},
        {SWITCH_VOLUME, 0, 0, {304, 307}},
        {SWITCH_VOLUME, 0, 1, {305, 308}},
        {SWITCH_VOLUME, 0, 2, {306, 309}},
        {SWITCH_VOLUME, 0, 3, {0, 0}},
        {POWER_OFF, 0, 0, {0, 0}},
        {9, 0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        ORVItem item;
        item.actionType = c.action;
        item.actionParam = c.param;
        item.volumeMode = c.volumeMode;
        // The rows carry no name, so the streamed action and parameter label a failing case.
        EXPECT_EQ(actionPictures(item), c.expected) << c.action << "/" << c.param;
    }
    ORVItem sms;
    sms.actionType = SEND_SMS;
    // The second argument moves the pair by one hundred per step: the default 314 and 315 become
    // 414 and 415 with 1, and 514 and 515 with 2.
    EXPECT_EQ(actionPictures(sms, 1), (ActionPictures{414, 415}));
    EXPECT_EQ(actionPictures(sms, 2), (ActionPictures{514, 515}));
    ORVItem none;
    none.actionType = POWER_OFF;
    // An action without pictures stays {0, 0} whatever the second argument is.
    EXPECT_EQ(actionPictures(none, 2), (ActionPictures{0, 0}));
}

// The table fixes the precedence of the marks: disabled beats outdated and skip, and outdated
// beats skip. A past time makes the once and next-24-hours events outdated, but the weekly case
// with a past time still gets kSkipNext and keeps the plain text.
TEST(RowLook, MarksAndTextRules) {
    // Every case is judged against this fixed moment, so "future" and "past" below are relative to
    // it and not to the clock.
    const ce::FileTime now = at(2026, 5, 10, 12);
    struct Case {
        const char* name;
        std::uint32_t enabled;
        std::uint16_t skipNext;
        std::uint32_t occurrence;
        ce::FileTime time;
        StateMark mark;
        RowText text;
    };
    const ce::FileTime future = at(2026, 6, 1);
    const ce::FileTime past = at(2026, 5, 1);
    const Case cases[] = {
        {"enabled once", 1, 0, kOnce, future, StateMark::kNone, {true, false}},
        {"disabled: grey italics", 0, 0, kWeekly, future, StateMark::kDisabled, {false, true}},
        {"disabled beats outdated and skip",
         0,
         1,
         kOnce,
         past,
         StateMark::kDisabled,
         {false, true}},
        {"outdated", 1, 0, kOnce, past, StateMark::kOutdated, {false, true}},
        {"outdated beats skip", 1, 1, kNext24Hours, past, StateMark::kOutdated, {false, true}},
        {"once skipped: grey bold", 1, 1, kOnce, future, StateMark::kSkipNext, {true, true}},
        {"24 hours skipped: grey bold",
         1,
         1,
         kNext24Hours,
         future,
         StateMark::kSkipNext,
         {true, true}},
        {"weekly skipped: plain colour", 1, 1, kWeekly, past, StateMark::kSkipNext, {true, false}},
    };
    for (const Case& c : cases) {
        // test::event builds a RESTART event at the case's time and occurrence. enabled and
        // skipNext are then overwritten so that only the table decides them.
        auto item = test::event(RESTART, c.time, c.occurrence);
        item->enabled = c.enabled;
        item->skipNext = c.skipNext;
        EXPECT_EQ(stateMark(*item, now), c.mark) << c.name;
        EXPECT_EQ(rowText(*item, now), c.text) << c.name;
    }
}

// Each mark has its own picture for each value of the second argument, and kNone has none (0). The
// action pictures grow from 28 to 40 to 56 across the three classes.
TEST(RowLook, MarkPicturesAndSizesByClass) {
    EXPECT_EQ(stateMarkPicture(StateMark::kDisabled, 0), 170);
    EXPECT_EQ(stateMarkPicture(StateMark::kDisabled, 2), 179);
    EXPECT_EQ(stateMarkPicture(StateMark::kOutdated, 1), 176);
    EXPECT_EQ(stateMarkPicture(StateMark::kSkipNext, 0), 173);
    EXPECT_EQ(stateMarkPicture(StateMark::kSkipNext, 2), 181);
    EXPECT_EQ(stateMarkPicture(StateMark::kNone, 1), 0);
    EXPECT_EQ(actionPictureSize(0), 28);
    EXPECT_EQ(actionPictureSize(1), 40);
    EXPECT_EQ(actionPictureSize(2), 56);
    // The mark size is checked only for class 2, at 24 wide and 22 high.
    EXPECT_EQ(stateMarkSize(2).width, 24);
    EXPECT_EQ(stateMarkSize(2).height, 22);
}

}  // namespace
}  // namespace orlavo::editor
