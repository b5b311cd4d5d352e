// The action page without widgets: each action's defaults, shown controls and stored fields, the
// checks in their order, the contact texts and the warnings.
#include "editor/model/action_form.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/registry_access.h"
#include "core/settings.h"
#include "device_fixture.h"
#include "editor/model/recipient_text.h"

namespace orlavo::editor {
namespace {

namespace id = action_ids;

// Tells whether `control` is one of the controls in `shown`.
bool shows(const std::vector<int>& shown, int control) {
    return std::find(shown.begin(), shown.end(), control) != shown.end();
}

TEST(ActionList, PositionsAndCodesBothWays) {
    // `codes[p]` is the action code at drop-down position `p`. Both ways are checked, so positions
    // and codes must map one to one over these nine entries.
    const std::uint16_t codes[] = {1, 0, 12, 3, 4, 11, 8, 5, 6};
    for (int p = 0; p < 9; ++p) {
        EXPECT_EQ(actionCodeAt(p), codes[p]);
        EXPECT_EQ(actionPosition(codes[p]), p);
    }
    // Codes that are not in the list fall back to position 0, and positions out of range fall back
    // to SEND_SMS.
    EXPECT_EQ(actionPosition(POWER_OFF), 0);
    EXPECT_EQ(actionPosition(2), 0);
    EXPECT_EQ(actionCodeAt(9), SEND_SMS);
    EXPECT_EQ(actionCodeAt(-1), SEND_SMS);
}

// `shown` is compared as a whole vector, so both the controls and their order matter.
// `defaultOption` is only checked for actions that have option texts.
struct ActionCase {
    std::uint16_t code;
    std::vector<int> shown;  // with the phone flag, reason unconditional
    int defaultOption;
    void (*expectStored)(const ORVItem&);
};

const ActionCase kActionCases[] = {
    {SEND_SMS,
     {id::kNumberLabel, id::kNumber, id::kContact, id::kTextLabel, id::kText, id::kConfirm},
     0,
     [](const ORVItem& i) {
         EXPECT_EQ(i.phone, u"");
         EXPECT_EQ(i.smsText, u"");  // the text box starts empty for another action
         EXPECT_EQ(i.smsConfirm, 0);
     }},
    {CALL_FORWARD,
     {id::kReasonLabel, id::kReason, id::kOptionGroup, id::kOption1, id::kOption2, id::kNumberLabel,
      id::kNumber, id::kContact},
     0,
     [](const ORVItem& i) {
         EXPECT_EQ(i.actionParam, 1);
         EXPECT_EQ(i.cfReason, 0);
         EXPECT_EQ(i.cfNoReplyDelay, 5);  // stored only for the no-reply reason
         EXPECT_EQ(i.phone, u"");
     }},
    {SWITCH_VOLUME,
     {id::kVolumeGroup, id::kVolumeOn, id::kVolumeVibrate, id::kVolumeOff, id::kDevicePicture,
      id::kDeviceSlider, id::kRingerPicture, id::kRingerSlider},
     0,
     [](const ORVItem& i) { EXPECT_EQ(i.volumeMode, kVolumeSilent); }},  // on at 0/0 is off
    {FLIGHT_MODE,
     {id::kOptionGroup, id::kOption1, id::kOption2},
     0,
     [](const ORVItem& i) { EXPECT_EQ(i.actionParam, 0); }},
    {SWITCH_BT,
     {id::kOptionGroup, id::kOption1, id::kOption2, id::kOption3},
     0,
     [](const ORVItem& i) { EXPECT_EQ(i.actionParam, 0); }},
    {SWITCH_WIFI,
     {id::kOptionGroup, id::kOption1, id::kOption2},
     0,
     [](const ORVItem& i) { EXPECT_EQ(i.actionParam, 0); }},
    {GPRS_OFF, {}, 0, [](const ORVItem& i) { EXPECT_EQ(i.actionParam, 7); }},
    {RESTART, {}, 0, [](const ORVItem& i) { EXPECT_EQ(i.actionParam, 7); }},
    {RUN_PROGRAM,
     {id::kProgramLabel, id::kProgram, id::kProgramBrowse, id::kParamLabel, id::kParameters,
      id::kParamBrowse},
     0,
     [](const ORVItem& i) {
         EXPECT_EQ(i.program, u"\\Windows\\x.exe");  // kept across the switch, trimmed
         EXPECT_EQ(i.parameters, u"");
     }},
};

// The form starts from a RUN_PROGRAM record full of earlier values, and `option` is set to 1, so
// each switch has to put its own defaults in place. The record is stored over a copy of `start`,
// so a field the form does not write keeps its earlier value. For example, `actionParam` stays 7
// for GPRS_OFF and RESTART.
TEST(ActionFormSwitch, EachActionsDefaultsControlsAndStoredFields) {
    for (const auto& c : kActionCases) {
        SCOPED_TRACE(c.code);
        ORVItem start;
        start.actionType = RUN_PROGRAM;
        start.program = u" \\Windows\\x.exe ";
        start.smsText = u"prior text";
        start.phone = u"+4912345";
        start.actionParam = 7;
        start.cfNoReplyDelay = 5;
        start.volumeMode = kVolumeVibrate;
        start.volumeLevels = 0x0204;
        ActionForm form;
        form.load(start);
        // Set after `load`, so that `switchTo` is what has to reset it.
        form.option = 1;
        form.switchTo(actionPosition(c.code));
        EXPECT_EQ(form.visibleControls(true), c.shown);
        if (!optionTexts(c.code).options.empty()) {
            EXPECT_EQ(form.option, c.defaultOption);
        }
        if (c.code == SWITCH_VOLUME) {
            EXPECT_EQ(form.volumeOption, 0);
        }
        // The form is stored over a copy of the starting record, so a field keeps its earlier
        // value unless the form writes it.
        ORVItem stored = start;
        form.store(stored);
        EXPECT_EQ(stored.actionType, c.code);
        c.expectStored(stored);
    }
}

// The ringer slider appears only with the phone flag. The delay control appears only once the
// reason is no-reply.
TEST(ActionFormSwitch, NoRingerWithoutThePhoneFlagAndDelayOnlyForNoReply) {
    ActionForm form;
    form.switchTo(actionPosition(SWITCH_VOLUME));
    EXPECT_FALSE(shows(form.visibleControls(false), id::kRingerSlider));
    EXPECT_TRUE(shows(form.visibleControls(false), id::kDeviceSlider));
    form.switchTo(actionPosition(CALL_FORWARD));
    EXPECT_FALSE(shows(form.visibleControls(true), id::kDelay));
    form.reason = kForwardNoReply;
    EXPECT_TRUE(shows(form.visibleControls(true), id::kDelay));
}

// Switching to SMS clears the number even when SMS is already the action, but the program field
// survives every switch. The number's limit follows the action: the recipient capacity for SMS and
// `kNumberChars` otherwise.
TEST(ActionFormSwitch, ReopeningSmsClearsRecipientsButProgramStays) {
    ORVItem item;
    item.actionType = SEND_SMS;
    item.phone = u"123";
    item.program = u"\\p.exe";
    ActionForm form;
    form.load(item);
    EXPECT_EQ(form.number, u"123");
    EXPECT_EQ(form.numberLimit(), kRecipientCapacity);
    form.switchTo(actionPosition(SEND_SMS));
    EXPECT_TRUE(form.number.empty());
    form.switchTo(actionPosition(RUN_PROGRAM));
    EXPECT_EQ(form.program, u"\\p.exe");
    EXPECT_EQ(form.numberLimit(), kNumberChars);
}

// For forwarding, the option is the reverse of `actionParam`: 0 (off) loads as option 1, and
// option 0 stores 1. For flight mode and Bluetooth, the option equals `actionParam`: 1 gives 1 and
// 2 gives 2. The same form is loaded again to check this, so `load` must replace the earlier
// record's values.
TEST(ActionFormLoad, RecordValuesOverTheDefaults) {
    ORVItem item;
    item.actionType = CALL_FORWARD;
    item.actionParam = 0;
    item.cfReason = kForwardNoReply;
    item.cfNoReplyDelay = 1;
    item.phone = u"555";
    item.enabled = 0;
    ActionForm form;
    form.load(item);
    EXPECT_EQ(form.option, 1);  // off
    EXPECT_EQ(form.reason, 1);
    EXPECT_EQ(form.delay, 1);
    EXPECT_EQ(form.number, u"555");
    EXPECT_TRUE(form.disabled);
    // While the event is disabled, adding a recipient is turned off.
    EXPECT_FALSE(form.addRecipientEnabled());
    ORVItem back;
    form.store(back);
    EXPECT_EQ(back.actionParam, 0);
    EXPECT_EQ(back.cfReason, 1);
    EXPECT_EQ(back.cfNoReplyDelay, 1);
    EXPECT_EQ(back.enabled, 0u);

    item.actionType = FLIGHT_MODE;
    item.actionParam = 1;
    form.load(item);
    EXPECT_EQ(form.option, 1);
    item.actionType = SWITCH_BT;
    item.actionParam = 2;
    form.load(item);
    EXPECT_EQ(form.option, 2);
    form.store(back);
    EXPECT_EQ(back.actionParam, 2);
}

// `validate` returns only the first failed check, with a message key and the control to focus. A
// number of blanks counts as empty, while a text of blanks counts as text. Forwarding turned off
// (option 1) needs no number.
TEST(ActionFormValidate, ChecksInOrder) {
    struct Case {
        const char* name;
        std::uint16_t code;
        std::u16string number, text, program;
        int option;
        std::optional<std::string_view> message;
        int focus;
    };
    const Case cases[] = {
        {"sms without recipients", SEND_SMS, u"   ", u"", u"", 0, "MSG_NO_SMSPHONE", id::kNumber},
        {"sms without text", SEND_SMS, u"1", u"", u"", 0, "MSG_NO_SMSMESSAGE", id::kText},
        {"sms text of blanks is text", SEND_SMS, u"1", u"  ", u"", 0, std::nullopt, 0},
        {"forwarding on with blanks", CALL_FORWARD, u"  ", u"", u"", 0, "MSG_NO_CF_PHONE",
         id::kNumber},
        {"forwarding off without number", CALL_FORWARD, u"", u"", u"", 1, std::nullopt, 0},
        {"program that is a folder", RUN_PROGRAM, u"", u"", u"\\Windows", 0,
         "MSG_FILE_DOESNT_EXIST", id::kProgram},
        {"program that exists", RUN_PROGRAM, u"", u"", u"\\Windows\\x.exe", 0, std::nullopt, 0},
        {"restart", RESTART, u"", u"", u"", 0, std::nullopt, 0},
    };
    // Only this one path counts as a file, so the program "\Windows" fails the existence check.
    const auto isFile = [](std::u16string_view path) { return path == u"\\Windows\\x.exe"; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ActionForm form;
        form.switchTo(actionPosition(c.code));
        form.number = c.number;
        form.smsText = c.text;
        form.program = c.program;
        form.option = c.option;
        const auto failure = form.validate(isFile);
        ASSERT_EQ(failure.has_value(), c.message.has_value());
        if (failure) {
            EXPECT_EQ(failure->messageKey, *c.message);
            EXPECT_EQ(failure->focusControl, c.focus);
        }
    }
}

// The low byte of `volumeLevels` is the device level and the high byte is the ringer level. For
// example, 0x0405 loads as device 5 and ringer 4, and device 2 with ringer 1 stores as 0x0102.
TEST(ActionFormStore, VolumeModesAndLevels) {
    ORVItem item;
    item.actionType = SWITCH_VOLUME;
    item.volumeLevels = 0x0405;
    ActionForm form;
    form.load(item);
    EXPECT_EQ(form.deviceLevel, 5);
    EXPECT_EQ(form.ringerLevel, 4);
    form.deviceLevel = 2;
    form.ringerLevel = 1;
    form.store(item);
    EXPECT_EQ(item.volumeMode, kVolumeNormal);
    EXPECT_EQ(item.volumeLevels, 0x0102);

    form.chooseVolumeOff(1);
    EXPECT_EQ(form.deviceLevel, 0);
    form.store(item);
    EXPECT_EQ(item.volumeMode, kVolumeVibrate);
    EXPECT_EQ(item.volumeLevels, 0x0102);  // vibrate keeps the levels
}

// The device fixture provides the registry through `reg()`.
class ActionFormDevice : public orlavo::test::DeviceTest {};

// The cases run in order, so the first starts from the fixture's registry. With nothing written,
// the levels are 3 and 3. With Mode 1, the expected levels 1 and 0 follow the Saved values, not
// the Volume and Ringer values written in the same case.
TEST_F(ActionFormDevice, OnAfterVibrateTakesTheDeviceLevels) {
    struct Case {
        std::optional<std::uint32_t> mode, volume, ringer, savedVolume, savedRinger;
        int device, ring;
    };
    // In this order: the registry keeps what an earlier case wrote.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 3, 3},
        {std::nullopt, 0xFFFFFFFF, 0x66666666, std::nullopt, std::nullopt, 5, 2},
        {1, 0xFFFFFFFF, 0xFFFFFFFF, 0x33333333, 0, 1, 0},
    };
    const std::u16string_view base = u"HKEY_CURRENT_USER\\ControlPanel\\";
    for (const auto& c : cases) {
        const auto put = [&](std::u16string_view rest, std::optional<std::uint32_t> v) {
            if (v) {
                ASSERT_TRUE(
                    setRegistryDword(reg(), std::u16string(base) + std::u16string(rest), *v));
            }
        };
        // Mode is written in every case, as 0 when the case gives none, so an earlier case's mode
        // never carries over.
        put(u"Notifications\\ShellOverrides\\Mode", c.mode.value_or(0));
        put(u"Volume\\Volume", c.volume);
        put(u"Volume\\Ringer", c.ringer);
        put(u"Notifications\\ShellOverrides\\SavedVolume", c.savedVolume);
        put(u"Notifications\\ShellOverrides\\SavedRingerVolume", c.savedRinger);
        ORVItem item;
        item.actionType = SWITCH_VOLUME;
        item.volumeMode = kVolumeVibrate;
        ActionForm form;
        form.load(item);
        form.chooseVolumeOn(reg());
        EXPECT_EQ(form.deviceLevel, c.device);
        EXPECT_EQ(form.ringerLevel, c.ring);
        if (c.mode) {
            put(u"Notifications\\ShellOverrides\\Mode", 0);
        }
    }
}

// Only some actions warn. An SMS on a test run does not warn, while forwarding still does. Turning
// a warning off writes 0 to that action's setting and stops the warning.
TEST_F(ActionFormDevice, WarningsOnlyForRiskyActionsAndNoSmsOnATestRun) {
    struct Case {
        std::uint16_t code;
        bool testRun, due;
    };
    const Case cases[] = {
        {CALL_FORWARD, false, true}, {CALL_FORWARD, true, true}, {SEND_SMS, false, true},
        {SEND_SMS, true, false},     {FLIGHT_MODE, true, true},  {GPRS_OFF, false, true},
        {SWITCH_WIFI, false, true},  {RESTART, false, false},    {SWITCH_BT, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(warningDue(reg(), c.code, c.testRun), c.due) << c.code << " " << c.testRun;
    }
    ASSERT_TRUE(turnWarningOff(reg(), CALL_FORWARD));
    EXPECT_FALSE(warningDue(reg(), CALL_FORWARD, false));
    EXPECT_EQ(getRegistryDword(reg(), *warningSetting(CALL_FORWARD)), 0u);
}

// A blank field is replaced by the entry. Text already in the field is trimmed and joined to the
// new entry with one ';', and a ';' already at the end is not doubled.
TEST(RecipientText, AddingAContact) {
    struct Case {
        std::u16string field, expected;
    };
    const Case cases[] = {
        {u"", u"\"Ann\" <+491>"},
        {u"   ", u"\"Ann\" <+491>"},
        {u"123", u"123;\"Ann\" <+491>"},
        {u"123;", u"123;\"Ann\" <+491>"},
        {u"  \"Bo\" <7>  ", u"\"Bo\" <7>;\"Ann\" <+491>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addRecipient(c.field, u"Ann", u"+491"), c.expected);
    }
}

TEST(RecipientText, AdditionPastTheCapacityIsRefused) {
    const std::u16string entry = decoratedEntry(u"Ann", u"+491");  // 12 characters
    // The filler is capacity - 13 characters long, so adding ';' and the 12-character entry fills
    // the field exactly to capacity. One more filler character makes the addition fail with no
    // result.
    const std::u16string fits(kRecipientCapacity - entry.size() - 1, u'1');
    const auto full = addRecipient(fits, u"Ann", u"+491");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), kRecipientCapacity);
    EXPECT_FALSE(addRecipient(fits + u"1", u"Ann", u"+491"));
}

// With a 40-character name, the decorated entry would be 49 characters: 40 + 2 quotes + a blank +
// `<`, `>` + 4 digits. That is too long here, so the bare number is taken instead of a cut entry.
TEST(RecipientText, ForwardingTakesTheBareNumberWhenTheEntryWouldBeCut) {
    EXPECT_EQ(forwardEntry(u"Ann", u"+491"), u"\"Ann\" <+491>");
    const std::u16string longName(40, u'n');
    EXPECT_EQ(forwardEntry(longName, u"+491"), u"+491");
}

}  // namespace
}  // namespace orlavo::editor
