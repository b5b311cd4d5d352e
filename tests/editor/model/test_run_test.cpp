// The test run's warning and command line.
#include "editor/model/test_run.h"

#include <gtest/gtest.h>

#include "platform/base/text.h"

namespace orlavo::editor {
namespace {

// Builds the bytes StringTable reads: a 0xFEFF mark first, then each UTF-16 unit as two bytes, low
// byte first.
std::string languageFile(std::u16string_view text) {
    std::string bytes;
    for (const char16_t c : u"\xFEFF" + std::u16string(text)) {
        // The unit is 16 bits wide, so the masked low byte and the shifted high byte together hold
        // all of it.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// The table has one warning per action plus one word per state for actions that have states, and
// the cases show which word each parameter picks.
TEST(TestRunWarning, ByActionWithItsArgument) {
    StringTable texts;
    ASSERT_TRUE(texts.loadFromBytes(languageFile(u"[Default]\n"
                                                 u"DLG_TESTRUN_WARNING_CF, Forward now?\n"
                                                 u"DLG_TESTRUN_WARNING_SENDSMS, SMS to %s?\n"
                                                 u"DLG_TESTRUN_WARNING_FLIGHTMODE, Flight %s?\n"
                                                 u"DLG_FM_ON, on\n"
                                                 u"DLG_FM_OFF, off\n"
                                                 u"DLG_TESTRUN_WARNING_SWITCHBT, BT %s?\n"
                                                 u"DLG_BT_ON, on\n"
                                                 u"DLG_BT_DISC, visible\n"
                                                 u"DLG_BT_OFF, off\n"
                                                 u"DLG_TESTRUN_WARNING_RUNPROGRAM, Run %s?\n"
                                                 u"DLG_TESTRUN_WARNING_RESTART, Restart?\n"
                                                 u"DLG_TESTRUN_WARNING_GPRSOFF, GPRS off?\n"
                                                 u"DLG_TESTRUN_WARNING_SWITCHWIFI, Wi-Fi %s?\n"
                                                 u"DLG_WIFI_ON, on\n"
                                                 u"DLG_WIFI_OFF, off\n"
                                                 u"DLG_TESTRUN_WARNING_SWITCHVOLUME, Sound %s?\n"
                                                 u"DLG_SWITCHVOLUME_VIBRATE, vibrate\n"
                                                 u"DLG_SWITCHVOLUME_OFF, silent\n"
                                                 u"DLG_SWITCHVOLUME_ON, normal\n"),
                                    std::nullopt));
    struct Case {
        std::uint16_t action;
        std::uint16_t param;
        std::uint16_t volumeMode;
        std::optional<std::u16string_view> expected;
    };
    // FLIGHT_MODE reads 0 as on, while SWITCH_BT and SWITCH_WIFI read 1 as on and 0 as off; volume
    // modes 1, 2 and 0 pick vibrate, silent and normal. SEND_SMS puts the whole phone field into
    // %s, semicolon included, and RUN_PROGRAM puts the program path there. POWER_OFF and action 9
    // get no warning.
    const Case cases[] = {
        {CALL_FORWARD, 1, 0, u"Forward now?"},
        {SEND_SMS, 0, 0, u"SMS to +4912;+4913?"},
        {FLIGHT_MODE, 0, 0, u"Flight on?"},
        {FLIGHT_MODE, 1, 0, u"Flight off?"},
        {SWITCH_BT, 1, 0, u"BT on?"},
        {SWITCH_BT, 2, 0, u"BT visible?"},
        {SWITCH_BT, 0, 0, u"BT off?"},
        {RUN_PROGRAM, 0, 0, u"Run \\Windows\\calc.exe?"},
        {RESTART, 0, 0, u"Restart?"},
        {GPRS_OFF, 0, 0, u"GPRS off?"},
        {SWITCH_WIFI, 1, 0, u"Wi-Fi on?"},
        {SWITCH_WIFI, 0, 0, u"Wi-Fi off?"},
        {SWITCH_VOLUME, 0, 1, u"Sound vibrate?"},
        {SWITCH_VOLUME, 0, 2, u"Sound silent?"},
        {SWITCH_VOLUME, 0, 0, u"Sound normal?"},
        {POWER_OFF, 0, 0, std::nullopt},
        {9, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        ORVItem item;
        item.actionType = c.action;
        item.actionParam = c.param;
        item.volumeMode = c.volumeMode;
        // Every item carries the same phone and program, so only SEND_SMS and RUN_PROGRAM can show
        // them.
        item.phone = u"+4912;+4913";
        item.program = u"\\Windows\\calc.exe";
        const auto warning = testRunWarning(item, texts);
        // The presence check is asserted first, so the dereference below never meets an empty
        // optional.
        ASSERT_EQ(warning.has_value(), c.expected.has_value()) << c.action;
        if (warning) {
            // Both sides go to UTF-8, so a mismatch prints readable text.
            EXPECT_EQ(ce::toUtf8(*warning), ce::toUtf8(*c.expected)) << c.action;
        }
    }
}

// The path is quoted because it contains a blank, /TEST="1" follows, and the line ends in a blank.
TEST(TestRunCommandLine, QuotedPathAndTrailingBlank) {
    EXPECT_EQ(testRunCommandLine(u"\\Program Files\\Orlavo\\orv1A.tmp"),
              u"/F=\"\\Program Files\\Orlavo\\orv1A.tmp\" /TEST=\"1\" ");
}

}  // namespace
}  // namespace orlavo::editor
