// The editor's compiled-in pictures and the shipped language file as the editor uses them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "core/event_summary.h"
#include "editor/model/row_look.h"
#include "editor/window/pictures.h"
#include "platform/base/text.h"

namespace orlavo::editor {
namespace {

// Walks a grid of action types and parameters, asks actionPictures for each row's normal and
// selected picture numbers, and checks that the Pictures store can draw every one at the 28 by 28
// row size. actionParam and volumeMode are set together from one loop value, so each of 0, 1 and 2
// reaches whichever of the two fields an action's picture depends on.
TEST(EditorPictures, EveryRowPictureAndMarkIsCompiledIn) {
    Pictures pictures;
    for (const std::uint16_t action : {0, 1, 3, 4, 5, 6, 8, 11, 12}) {
        for (const std::uint16_t param : {0, 1, 2}) {
            ORVItem item;
            item.actionType = action;
            item.actionParam = param;
            item.volumeMode = param;
            const ActionPictures numbers = actionPictures(item);
            for (const int number : {numbers.normal, numbers.selected}) {
                // A null picture means the number has no compiled-in image. The message names the
                // action, the parameter and the picture number, so the gap can be found.
                EXPECT_FALSE(pictures.picture(number, QSize(28, 28)).isNull())
                    << action << "/" << param << ": " << number;
            }
        }
    }
    // Each state mark is looked up with a second argument of 0 and drawn at the 24 by 22 mark
    // size.
    for (const StateMark mark :
         {StateMark::kDisabled, StateMark::kOutdated, StateMark::kSkipNext}) {
        EXPECT_FALSE(pictures.picture(stateMarkPicture(mark, 0), QSize(24, 22)).isNull());
    }
    EXPECT_FALSE(pictures.picture(240, QSize(96, 96)).isNull());
}

// Loads the shipped language file's default section, chosen by std::nullopt, before each test. A
// failed load stops the test in SetUp.
class ShippedTexts : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(texts.loadFromFile(LOCAL_DAT, std::nullopt)); }
    StringTable texts;
};

// Each case's setter fills a fresh ORVItem, and the action or occurrence summary of that item must
// equal the expected English text.
TEST_F(ShippedTexts, SummariesOfTheEdgeCases) {
    SummaryContext context(texts);
    // Fixed month/day/year and 12-hour patterns keep the expected "12/20/09" and "1:45 PM"
    // independent of the host's locale.
    context.formats = deriveLocaleFormats(u"M/d/yyyy", u"h:mm:ss tt");
    // The day is a Sunday, which is why every occurrence text ends its date with "Sun".
    const ce::FileTime sunday = *ce::makeFileTime(2009, 12, 20, 13, 45);
    struct Case {
        const char* name;
        void (*set)(ORVItem&);
        bool action;  // the action summary, else the occurrence summary
        std::u16string_view expected;
    };
    // The two volume cases show how volumeLevels is read. 0x0405 gives device 5 from the low byte
    // and ringer 4 from the high byte. 0x0505, with both bytes at 5, is summarised as "Loudest
    // sound" instead.
    const Case cases[] = {
        {"every day", [](ORVItem& e) { e.occurrenceType = kEveryNDays, e.repeatDays = 1; }, false,
         u"1:45 PM 12/20/09 Sun, Every day"},
        {"every 31 days", [](ORVItem& e) { e.occurrenceType = kEveryNDays, e.repeatDays = 31; },
         false, u"1:45 PM 12/20/09 Sun, Every 31 days"},
        {"every 10 weeks", [](ORVItem& e) { e.occurrenceType = kWeekly, e.repeatWeeks = 10; },
         false, u"1:45 PM 12/20/09 Sun, Every 10 weeks"},
        {"program path",
         [](ORVItem& e) {
             // With empty parameters, the expected summary is only the program's file name,
             // "calc.exe", without its folder.
             e.actionType = RUN_PROGRAM, e.program = u"\\Windows\\calc.exe", e.parameters = u"";
         },
         true, u"calc.exe"},
        {"loud", [](ORVItem& e) { e.actionType = SWITCH_VOLUME, e.volumeLevels = 0x0505; }, true,
         u"Loudest sound"},
        {"device 5 ringer 4",
         [](ORVItem& e) { e.actionType = SWITCH_VOLUME, e.volumeLevels = 0x0405; }, true,
         u"Sound on: device 5, ringer 4"},
        {"forward unconditional",
         [](ORVItem& e) { e.actionType = CALL_FORWARD, e.actionParam = 1, e.cfReason = 0; }, true,
         u"Forward calls: All calls"},
    };
    for (const Case& c : cases) {
        ORVItem item;
        c.set(item);
        const std::u16string got =
            c.action ? actionSummary(item, context) : occurrenceSummary(item, sunday, context);
        // Both sides are converted to UTF-8, so a mismatch prints as readable text and carries the
        // case's name.
        EXPECT_EQ(ce::toUtf8(got), ce::toUtf8(c.expected)) << c.name;
    }
    // A default-constructed item at time 0 must summarise as the placeholder "---".
    ORVItem none;
    EXPECT_EQ(occurrenceSummary(none, 0, context), u"---");
}

// Every key the editor's sources name, in each section of the shipped file: a key missing from a
// language would show "<undefined>" on a control.
TEST(ShippedLanguages, EveryKeyTheEditorUsesIsInEachSection) {
    // Matches a quoted upper-case token with at least one underscore, such as "MENU_NEW"; group 1
    // is the key without its quotes.
    const std::regex literal(R"re("([A-Z][A-Z0-9]*_[A-Z0-9_]*)")re");
    std::set<std::string> keys;
    // Scans the editor and core trees under SOURCE_DIR, reading only .cpp and .h files.
    for (const char* folder : {"editor", "core"}) {
        for (const auto& file : std::filesystem::recursive_directory_iterator(
                 std::filesystem::path(SOURCE_DIR) / folder)) {
            const auto extension = file.path().extension();
            if (extension != ".cpp" && extension != ".h") continue;
            std::ifstream in(file.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end;
                 ++it) {
                const std::string key = (*it)[1];
                // Registry roots and kernel objects are no texts.
                if (key.starts_with("HKEY_") || key.starts_with("ORV_")) continue;
                // A literal such as "X_" is completed at run time with a number, so it adds X_1
                // through X_12 instead of itself.
                if (key.ends_with("_")) {
                    // A key built with a number: the months.
                    for (int month = 1; month <= 12; ++month)
                        keys.insert(key + std::to_string(month));
                    continue;
                }
                keys.insert(key);
            }
        }
    }
    // Guards against a scan that finds almost nothing, for example under a wrong SOURCE_DIR, which
    // would let the checks below pass vacuously.
    ASSERT_GT(keys.size(), 100u);
    // Checks the default section (nullopt) and the German section; every collected key must
    // resolve to something other than kUndefinedText in both.
    for (const auto& language :
         {std::optional<std::u16string>(), std::optional<std::u16string>(u"German")}) {
        StringTable texts;
        ASSERT_TRUE(texts.loadFromFile(LOCAL_DAT, language));
        for (const std::string& key : keys) {
            EXPECT_NE(texts.lookup(ce::toUtf16(key)), kUndefinedText)
                << key << " in " << (language ? "German" : "Default");
        }
    }
}

}  // namespace
}  // namespace orlavo::editor
