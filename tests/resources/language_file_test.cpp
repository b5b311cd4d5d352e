// The editor's language file as the package ships it: every key the editor uses is in the default
// (English) section and in the German one, with the placeholders its caller fills, and the lists
// the editor splits hold the entries it takes from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/string_table.h"
#include "platform/base/text.h"

namespace {

using orlavo::StringTable;

// One key the editor looks up, and the printf conversions its text must hold, compared as one
// string so that both order and count matter.
struct KeyCase {
    const char* key;
    const char* placeholders;  // the conversions of the text in order, e.g. "%d%d"
};

// Every key the editor looks up, with the arguments its caller passes: the main window and its
// menus, the summaries, the list, the about box, the event editor's pages, the filter and option
// dialogs, the warnings and the file selection.
const KeyCase kKeys[] = {
    {"APP_NAME", ""},
    {"HELP_FILE", ""},
    {"BTN_ACTION", ""},
    {"BTN_MENU", ""},
    {"BTN_DONE", ""},
    {"BTN_CANCEL", ""},
    {"BTN_UP", ""},
    {"MENU_NEW", ""},
    {"MENU_DUPLICATE", ""},
    {"MENU_EDIT", ""},
    {"MENU_DELETE", ""},
    {"MENU_DISABLE", ""},
    {"MENU_ACTIVATE", ""},
    {"MENU_SKIP_NEXT", ""},
    {"MENU_UNDO_SKIP_NEXT", ""},
    {"MENU_TEST_RUN", ""},
    {"MENU_SHOW", ""},
    {"MENU_SHOW_DISABLED", ""},
    {"MENU_SHOW_OUTDATED", ""},
    {"MENU_SHOW_FILTER", ""},
    {"MENU_SORT", ""},
    {"MENU_SORT_BYDAYTIME", ""},
    {"MENU_SORT_BYACTIONTYPE", ""},
    {"MENU_SORT_BYOCURRENCETYPE", ""},
    {"MENU_SORT_BYOCURRENCEORDER", ""},
    {"MENU_SORT_ASCENDING", ""},
    {"MENU_SORT_DESCENDING", ""},
    {"MENU_SETTINGS", ""},
    {"MENU_ABOUT", ""},
    {"MENU_HELP", ""},
    {"MENU_EXIT", ""},
    {"MENU_UNDO", ""},
    {"MENU_CUT", ""},
    {"MENU_COPY", ""},
    {"MENU_PASTE", ""},
    {"MENU_CLEAR", ""},
    {"MENU_SELECTALL", ""},
    {"MENU_ADDRECIPIENT", ""},
    {"PAGE_MAIN", ""},
    {"PAGE_SCHEDULE", ""},
    {"PAGE_EDIT_HEADER", ""},
    {"PAGE_OPTIONS_GENERAL", ""},
    {"PAGE_OPTIONS_SMS", ""},
    {"HINT_MAINSCREEN", ""},
    {"MSG_CONFIRM_DELETE", ""},
    {"MSG_NO_ENGINE", ""},
    {"MSG_FILE_DOESNT_EXIST", "%s"},
    {"MSG_NO_CF_PHONE", ""},
    {"MSG_NO_DAYS_CHECKED", ""},
    {"MSG_NO_MONTHS_CHECKED", ""},
    {"MSG_NO_SMSMESSAGE", ""},
    {"MSG_NO_SMSPHONE", ""},
    {"MSG_WARNING_CAPTION", ""},
    {"MSG_WARNING_CF", ""},
    {"MSG_WARNING_SMS", ""},
    {"MSG_WARNING_FM", ""},
    {"MSG_WARNING_GPRSOFF", ""},
    {"MSG_WARNING_WIFI", ""},
    {"MSG_WARNING_CHECK", ""},
    {"LOUD_FORMAT", ""},
    {"NORMAL_FORMAT", "%d%d"},
    {"NORMAL_FORMAT_NORADIO", "%d"},
    {"VIBRATE_FORMAT", ""},
    {"SILENT_FORMAT", ""},
    {"MONDAY", ""},
    {"TUESDAY", ""},
    {"WEDNESDAY", ""},
    {"THURSDAY", ""},
    {"FRIDAY", ""},
    {"SATURDAY", ""},
    {"SUNDAY", ""},
    {"MIDDLE_MONDAY", ""},
    {"MIDDLE_TUESDAY", ""},
    {"MIDDLE_WEDNESDAY", ""},
    {"MIDDLE_THURSDAY", ""},
    {"MIDDLE_FRIDAY", ""},
    {"MIDDLE_SATURDAY", ""},
    {"MIDDLE_SUNDAY", ""},
    {"MIDDLE_MONTH_1", ""},
    {"MIDDLE_MONTH_2", ""},
    {"MIDDLE_MONTH_3", ""},
    {"MIDDLE_MONTH_4", ""},
    {"MIDDLE_MONTH_5", ""},
    {"MIDDLE_MONTH_6", ""},
    {"MIDDLE_MONTH_7", ""},
    {"MIDDLE_MONTH_8", ""},
    {"MIDDLE_MONTH_9", ""},
    {"MIDDLE_MONTH_10", ""},
    {"MIDDLE_MONTH_11", ""},
    {"MIDDLE_MONTH_12", ""},
    {"DAY_STRING", ""},
    {"DLG_ACTION", ""},
    {"DLG_STATUS_OFF", ""},
    {"DLG_SEND_SMS", ""},
    {"DLG_CALL_FORWARD", ""},
    {"DLG_SWITCH_VOLUME", ""},
    {"DLG_FLIGHT_MODE", ""},
    {"DLG_SWITCH_BLUETOOTH", ""},
    {"DLG_SWITCH_WIFI", ""},
    {"DLG_GPRS_OFF", ""},
    {"DLG_RUN_PROGRAM", ""},
    {"DLG_RESTART", ""},
    {"DLG_POWER_OFF", ""},
    {"DLG_PHONE_STATIC", ""},
    {"DLG_SMSTEXT_STATIC", ""},
    {"DLG_SMS_CONFIRMATION", ""},
    {"DLG_CF_ACTION_STATIC", ""},
    {"DLG_CF_STATIC", ""},
    {"DLG_CF_ON", ""},
    {"DLG_CF_OFF", ""},
    {"DLG_CF_UNCOND", ""},
    {"DLG_CF_NOREPLY", ""},
    {"DLG_CF_BUSY", ""},
    {"DLG_CF_UNAVAIL", ""},
    {"DLG_CF_NOREPLY_AFTER", ""},
    {"DLG_CF_NOREPLY_AFTER5", ""},
    {"DLG_CF_NOREPLY_AFTER10", ""},
    {"DLG_CF_NOREPLY_AFTER15", ""},
    {"DLG_CF_NOREPLY_AFTER20", ""},
    {"DLG_CF_NOREPLY_AFTER25", ""},
    {"DLG_CF_NOREPLY_AFTER30", ""},
    {"DLG_CF_LIST_ON", "%s"},
    {"DLG_CF_LIST_OFF", "%s"},
    {"DLG_SWITCHVOLUME_STATIC", ""},
    {"DLG_SWITCHVOLUME_ON", ""},
    {"DLG_SWITCHVOLUME_VIBRATE", ""},
    {"DLG_SWITCHVOLUME_OFF", ""},
    {"DLG_FM_STATIC", ""},
    {"DLG_FM_ON", ""},
    {"DLG_FM_OFF", ""},
    {"DLG_FM_LIST_ON", ""},
    {"DLG_FM_LIST_OFF", ""},
    {"DLG_BT_STATIC", ""},
    {"DLG_BT_OFF", ""},
    {"DLG_BT_ON", ""},
    {"DLG_BT_DISC", ""},
    {"DLG_BT_LIST_ON", ""},
    {"DLG_BT_LIST_OFF", ""},
    {"DLG_BT_LIST_DISC", ""},
    {"DLG_WIFI_STATIC", ""},
    {"DLG_WIFI_OFF", ""},
    {"DLG_WIFI_ON", ""},
    {"DLG_WIFI_LIST_ON", ""},
    {"DLG_WIFI_LIST_OFF", ""},
    {"DLG_PROGRAM", ""},
    {"DLG_PARAM", ""},
    {"DLG_TESTRUN_WARNING_CF", ""},
    {"DLG_TESTRUN_WARNING_SENDSMS", "%s"},
    {"DLG_TESTRUN_WARNING_FLIGHTMODE", "%s"},
    {"DLG_TESTRUN_WARNING_SWITCHBT", "%s"},
    {"DLG_TESTRUN_WARNING_RUNPROGRAM", "%s"},
    {"DLG_TESTRUN_WARNING_RESTART", ""},
    {"DLG_TESTRUN_WARNING_GPRSOFF", ""},
    {"DLG_TESTRUN_WARNING_SWITCHWIFI", "%s"},
    {"DLG_TESTRUN_WARNING_SWITCHVOLUME", "%s"},
    {"DLG_OCCURS", ""},
    {"DLG_TIME", ""},
    {"DLG_DATE", ""},
    {"DLG_START_DATE", ""},
    {"DLG_REPEAT", ""},
    {"DLG_DAYS_OF_WEEK", ""},
    {"DLG_MONTHS", ""},
    {"DLG_OCCURS_NEXT24H", ""},
    {"DLG_OCCURS_ONCE", ""},
    {"DLG_OCCURS_EVERYDAY", ""},
    {"DLG_OCCURS_WEEKLY", ""},
    {"DLG_OCCURS_MONTHLY", ""},
    {"DLG_OCCURS_YEARLY", ""},
    {"DLG_REPEAT_DAYS", ""},
    {"DLG_REPEAT_WEEKS", ""},
    {"DLG_MONTHLY_TYPE", ""},
    {"DLG_MONTHLY_TYPE_BYDAY", ""},
    {"DLG_MONTHLY_TYPE_BYWEEKDAY", ""},
    {"DLG_MONTHLY_TYPE_BYWORKDAYS", ""},
    {"DLG_MONTHLY_TYPE_BYWEEKENDS", ""},
    {"DLG_MONTHLY_LASTDAY", ""},
    {"DLG_MONTHLY_LASTDAY_WORK", ""},
    {"DLG_MONTHLY_DAYS", ""},
    {"DLG_MONTHLY_WEEK_FIRST", ""},
    {"DLG_MONTHLY_WEEK_SECOND", ""},
    {"DLG_MONTHLY_WEEK_THIRD", ""},
    {"DLG_MONTHLY_WEEK_FOURTH", ""},
    {"DLG_MONTHLY_WEEK_LAST", ""},
    {"DLG_FILTER_HEADERTEXT", ""},
    {"DLG_FILTER_ACTION_STATIC", ""},
    {"DLG_FILTER_SENDSMS", ""},
    {"DLG_FILTER_CALLFORWARD", ""},
    {"DLG_FILTER_SVOLUME", ""},
    {"DLG_FILTER_SFM", ""},
    {"DLG_FILTER_SBT", ""},
    {"DLG_FILTER_SWIFI", ""},
    {"DLG_FILTER_GPRSOFF", ""},
    {"DLG_FILTER_RUNPROGRAM", ""},
    {"DLG_FILTER_RESTART", ""},
    {"DLG_GLOBALOPTIONS_HEADER", ""},
    {"DLG_GENERALOPTIONS_DELETEOUTDATED_STATIC", ""},
    {"DLG_GENERALOPTIONS_NOTIFY_STATIC", ""},
    {"DLG_GENERALOPTIONS_NOTIFY_SOUNDTYPE_STATIC", ""},
    {"DLG_GENERALOPTIONS_NOTIFY_SOUNDTYPE", ""},
    {"DLG_OPTIONS_SIM_NEEDUNLOCK_STATIC", ""},
    {"DLG_OPTIONS_SIM_PWD_STATIC", ""},
    {"DLG_OPTIONS_SIM_CONFIRMPWD_STATIC", ""},
    {"DLG_OPTIONS_SIM_PIN_STORED", ""},
    {"DLG_FMOPTIONS_PWDWARNING", ""},
    {"DLG_OPTIONS_SMSMETHOD_STATIC", ""},
    {"DLG_OPTIONS_SMSMETHOD_1", ""},
    {"DLG_OPTIONS_SMSMETHOD_2", ""},
    {"DLG_OPTIONS_SMSMETHOD_3", ""},
};

const std::filesystem::path kLanguageFile =
    std::filesystem::path(ORLAVO_RESOURCES_DIR) / "local.dat";

// Collects each '%' with the character after it. For example, "%d of %s" gives "%d%s", and a
// trailing lone '%' gives "%".
std::string placeholdersOf(const std::u16string& text) {
    std::string found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') continue;
        found += '%';
        // ++i skips the conversion character, so "%%" yields "%%" as one pair and its second '%'
        // is not taken as a new conversion.
        if (i + 1 < text.size()) found += static_cast<char>(text[++i]);
    }
    return found;
}

// The entries of a list text, as the editor splits it.
std::vector<std::u16string> split(const std::u16string& text, char16_t separator) {
    // An empty text gives one empty entry, and a trailing separator gives an empty last entry; for
    // example, "a,b," splits into "a", "b" and "".
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // When end is npos, end - start is huge and substr clamps it to the rest of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::u16string::npos) return parts;
        start = end + 1;
    }
}

// EXPECT_TRUE is used because ASSERT macros need a void function. A failed load is reported, and
// the table is still returned as it is.
StringTable load(const std::optional<std::u16string>& language) {
    StringTable table;
    EXPECT_TRUE(table.loadFromFile(kLanguageFile, language)) << kLanguageFile;
    return table;
}

// Each test runs once per language name given at the instantiation below.
class LanguageFileTest : public ::testing::TestWithParam<const char16_t*> {};

TEST_P(LanguageFileTest, HoldsEveryKeyWithItsPlaceholders) {
    const StringTable table = load(std::u16string(GetParam()));
    for (const auto& c : kKeys) {
        const std::u16string key = ce::toUtf16(c.key);
        // A key the table lacks shows as orlavo::kUndefinedText. The ASSERT below ends this
        // language's run at the first such key.
        const std::u16string& text = table.lookup(key);
        ASSERT_NE(text, orlavo::kUndefinedText) << c.key;
        EXPECT_FALSE(text.empty()) << c.key;
        // For example, NORMAL_FORMAT must contain exactly "%d%d", and a text without conversions
        // must give an empty string.
        EXPECT_EQ(placeholdersOf(text), c.placeholders) << c.key << ": " << ce::toUtf8(text);
        // The first entry of a key wins: a second one would be a text nobody sees.
        int count = 0;
        // Counts over all entries rather than the one lookup returns, since lookup alone cannot
        // reveal a second entry. The bool adds as 0 or 1.
        for (const auto& entry : table.entries()) count += entry.key == key;
        EXPECT_EQ(count, 1) << c.key;
    }
}

TEST_P(LanguageFileTest, ListsHoldTheEntriesTheEditorTakes) {
    const StringTable table = load(std::u16string(GetParam()));
    struct ListCase {
        const char16_t* key;
        char16_t separator;
        std::size_t entries;    // taken from the front
        std::size_t maxLength;  // longer entries are cut
    };
    // entries is how many the editor takes from the front, and maxLength is the longest entry it
    // keeps. For example, DLG_REPEAT_DAYS needs at least 31 comma-separated, non-empty entries of
    // at most 259 characters.
    const ListCase lists[] = {
        {u"DLG_REPEAT_DAYS", u',', 31, 259},
        {u"DLG_REPEAT_WEEKS", u',', 10, 259},
        {u"DLG_MONTHLY_DAYS", u',', 23, 63},
        {u"DLG_GENERALOPTIONS_NOTIFY_SOUNDTYPE", u';', 3, 1023},
    };
    for (const auto& list : lists) {
        const auto parts = split(table.lookup(list.key), list.separator);
        EXPECT_GE(parts.size(), list.entries) << ce::toUtf8(list.key);
        // Entries beyond the taken count are not checked, so a list may carry extras of any
        // length.
        for (std::size_t i = 0; i < parts.size() && i < list.entries; ++i) {
            EXPECT_FALSE(parts[i].empty()) << ce::toUtf8(list.key) << " entry " << i + 1;
            EXPECT_LE(parts[i].size(), list.maxLength) << ce::toUtf8(list.key);
        }
    }
}

// The name generator gives instance names such as
// Languages/LanguageFileTest.HoldsEveryKeyWithItsPlaceholders/German.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageFileTest,
                         ::testing::Values(u"English", u"German", u"French"),
                         [](const auto& info) { return ce::toUtf8(info.param); });

TEST(LanguageChoiceTest, GermanDevicesGetTheGermanSectionAndOthersTheDefault) {
    const StringTable german = load(u"German");
    const StringTable english = load(u"English");
    // With no language at all, the table must give the same text as the English section.
    const StringTable unknown = load(std::nullopt);
    EXPECT_EQ(german.lookup(u"BTN_MENU"), u"Menü");
    EXPECT_EQ(english.lookup(u"BTN_MENU"), u"Menu");
    EXPECT_EQ(unknown.lookup(u"BTN_MENU"), u"Menu");
    // The two sections hold the same keys.
    ASSERT_EQ(german.entries().size(), english.entries().size());
    for (std::size_t i = 0; i < english.entries().size(); ++i) {
        EXPECT_EQ(german.entries()[i].key, english.entries()[i].key);
    }
}

TEST(LanguageChoiceTest, NoLineIsLongerThanTheReaderTakesInOnePiece) {
    const StringTable table = load(u"English");
    for (const auto& entry : table.entries()) {
        // Adds 2 to the key and value lengths for the rest of the line, and the total must stay
        // below 1999.
        EXPECT_LT(entry.key.size() + 2 + entry.value.size(), 1999u) << ce::toUtf8(entry.key);
    }
}

}  // namespace
