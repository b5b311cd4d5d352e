/*
 * Builds the widget tests' language file in memory and the fixture they share. The English text
 * gets a byte-order mark and is written out as UTF-16LE bytes. StringTable then parses those
 * bytes, just as it reads the shipped file. WindowFixture builds its table from these texts and
 * sizes its context for the chosen screen.
 */
#include "window_test_support.h"

#include <gtest/gtest.h>

namespace orlavo::editor::test {

// Each UTF-16 unit is written low byte first, so the leading U+FEFF becomes FF FE and 'A' (0x0041)
// becomes 41 00. A surrogate pair passes through as its two units.
std::string languageFile(std::u16string_view text) {
    std::string bytes;
    for (const char16_t c : u"\xFEFF" + std::u16string(text)) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

const std::u16string_view kEnglishTexts =
    u"[Default]\n"
    u"APP_NAME, Orlavo\n"
    u"MSG_NO_ENGINE, The scheduling engine is missing.\n"
    u"MSG_CONFIRM_DELETE, Delete this event?\n"
    u"HINT_MAINSCREEN, No events. Choose Action, New to plan one.\n"
    u"BTN_ACTION, Action\n"
    u"BTN_MENU, Menu\n"
    u"BTN_DONE, Done\n"
    u"BTN_CANCEL, Cancel\n"
    u"BTN_UP, Up\n"
    u"MENU_NEW, New\n"
    u"MENU_DUPLICATE, Duplicate\n"
    u"MENU_EDIT, Edit\n"
    u"MENU_DELETE, Delete\n"
    u"MENU_DISABLE, Disable\n"
    u"MENU_ACTIVATE, Activate\n"
    u"MENU_SKIP_NEXT, Skip next\n"
    u"MENU_UNDO_SKIP_NEXT, Undo skip next\n"
    u"MENU_TEST_RUN, Test run\n"
    u"MENU_SHOW, Show\n"
    u"MENU_SHOW_DISABLED, Disabled\n"
    u"MENU_SHOW_OUTDATED, Outdated\n"
    u"MENU_SHOW_FILTER, Filter...\n"
    u"MENU_SORT, Sort\n"
    u"MENU_SORT_BYDAYTIME, By time of day\n"
    u"MENU_SORT_BYACTIONTYPE, By action\n"
    u"MENU_SORT_BYOCURRENCETYPE, By repetition\n"
    u"MENU_SORT_BYOCURRENCEORDER, By next run\n"
    u"MENU_SORT_ASCENDING, Ascending\n"
    u"MENU_SORT_DESCENDING, Descending\n"
    u"MENU_SETTINGS, Options...\n"
    u"MENU_ABOUT, About\n"
    u"MENU_EXIT, Exit\n"
    u"DLG_FILTER_HEADERTEXT, Filter\n"
    u"DLG_FILTER_ACTION_STATIC, Show events that\n"
    u"DLG_FILTER_SENDSMS, send an SMS\n"
    u"DLG_FMOPTIONS_PWDWARNING, The PIN and its confirmation differ.\n"
    u"DLG_GENERALOPTIONS_NOTIFY_SOUNDTYPE, Beep;Chime;Silent\n"
    u"DLG_RESTART, Restart the phone\n"
    u"DLG_OCCURS_ONCE, once\n"
    u"MIDDLE_SUNDAY, Sun\n";

StringTable englishTable() {
    StringTable table;
    // EXPECT, not ASSERT: a failed parse marks the calling test failed but still returns the
    // table.
    EXPECT_TRUE(table.loadFromBytes(languageFile(kEnglishTexts), std::nullopt));
    return table;
}

// Sets only the screen, at 96 dpi, and the module folder, which matches the install folder of
// Orlavo.exe in the single-instance test.
WindowFixture::WindowFixture(int width, int height) {
    context.screen.width = width;
    context.screen.height = height;
    context.screen.dpi = 96;
    context.moduleFolder = u"\\Program Files\\Orlavo\\";
}

}  // namespace orlavo::editor::test
