/*
 * Checks StringTable, which reads a UTF-16LE language file, keeps the key-value entries of one
 * section, and looks them up by key, returning kUndefinedText for a missing key. Rows in two
 * parameterized suites load a file built by languageFile, then check lookups and the entry count.
 * Further tests cover the byte-order mark, long lines, the application and help names, and loading
 * from disk. The same table object is reloaded in several tests, and each load replaces what it
 * held.
 */
#include "core/string_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/text.h"
#include "tests/support/temp_device.h"

namespace orlavo {
namespace {

// A language file as the editor finds it on the device: UTF-16LE after a byte-order mark.
std::string languageFile(std::u16string_view text, bool withMark = true) {
    std::string bytes;
    auto put = [&bytes](char16_t c) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    };
    // The loader drops the first character whatever it is, so leaving out the mark costs the file
    // its first character.
    if (withMark) put(0xFEFF);
    for (const char16_t c : text) put(c);
    return bytes;
}

// One table row: the file text, the language asked for (nullopt means none is known), the expected
// lookups, and the count of entries kept.
struct TableCase {
    const char* name;
    std::u16string file;
    std::optional<std::u16string> language;
    // Expected lookups; a value of kUndefinedText means the key must be missing.
    std::vector<std::pair<std::u16string, std::u16string>> lookups;
    std::size_t entryCount;
};

void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

class StringTableCases : public ::testing::TestWithParam<TableCase> {};

TEST_P(StringTableCases, LoadsTheChosenSectionAndLooksUp) {
    const TableCase& c = GetParam();
    StringTable table;
    ASSERT_TRUE(table.loadFromBytes(languageFile(c.file), c.language));
    for (const auto& [key, value] : c.lookups) {
        EXPECT_EQ(ce::toUtf8(table.lookup(key)), ce::toUtf8(value)) << ce::toUtf8(key);
    }
    EXPECT_EQ(table.entries().size(), c.entryCount);
}

// The lookup's fallback text, held as a string so rows can compare against it.
const std::u16string kUndef(kUndefinedText);

// The language's own section is matched without case and ignoring trailing blanks and controls; it
// is used alone and ends at the next header. Without it, each Default header starts the table
// afresh, and any other header stops collecting until the next Default. Entries before any header
// are kept only while no Default follows, and with no language the first Default is kept alone.
INSTANTIATE_TEST_SUITE_P(
    Sections, StringTableCases,
    ::testing::Values(
        TableCase{"WantedSectionReplacesDefault",
                  u"[Default]\r\nMENU_NEW, New\r\nONLY_DEFAULT, x\r\n[German]\r\nMENU_NEW, Neu\r\n",
                  u"German",
                  {{u"MENU_NEW", u"Neu"}, {u"ONLY_DEFAULT", kUndef}},
                  1},
        TableCase{"OnlyDefaultServesEveryLanguage",
                  u"[Default]\nMENU_NEW, New\n",
                  u"German",
                  {{u"MENU_NEW", u"New"}},
                  1},
        TableCase{"LocaleFailureTakesFirstDefaultOnly",
                  u"[Default]\nA, 1\n[Default]\nA, 2\nB, 2\n",
                  std::nullopt,
                  {{u"A", u"1"}, {u"B", kUndef}},
                  1},
        TableCase{"WithoutWantedSectionLastDefaultWins",
                  u"[Default]\nA, 1\n[French]\nA, fr\n[Default]\nB, 2\n[Italian]\nC, it\n",
                  u"German",
                  {{u"A", kUndef}, {u"B", u"2"}, {u"C", kUndef}},
                  1},
        TableCase{"WantedSectionEndsAtNextHeader",
                  u"[German]\nA, de\n[Default]\nB, 2\n",
                  u"German",
                  {{u"A", u"de"}, {u"B", kUndef}},
                  1},
        TableCase{"HeaderMatchIgnoresCaseAndTrailingBlanks",
                  u"[Default]\nA, 1\n[GERMAN]  \t\r\nA, de\n",
                  u"German",
                  {{u"A", u"de"}},
                  1},
        TableCase{"EntriesBeforeAnyHeaderAreKeptWithoutSections",
                  u"A, 1\nB, 2\n",
                  u"English",
                  {{u"A", u"1"}, {u"B", u"2"}},
                  2},
        TableCase{"EntriesBeforeAnyHeaderAreReplacedByDefault",
                  u"A, 1\n[Default]\nB, 2\n",
                  u"English",
                  {{u"A", kUndef}, {u"B", u"2"}},
                  1},
        TableCase{"OtherLanguageFirstStopsCollectingUntilDefault",
                  u"A, 1\n[French]\nB, fr\n",
                  u"English",
                  {{u"A", u"1"}, {u"B", kUndef}},
                  1},
        TableCase{
            "BracketWithoutCloseIsNoHeader", u"[German\nA, 1\n", u"German", {{u"A", u"1"}}, 1}));

// Key and value are split at the first comma followed by a blank, and a line without one adds
// nothing. A backslash-n pair becomes a line feed while other backslashes stay. Trailing spaces,
// tabs and CR are trimmed from the value, but leading blanks in the value and the key stay, and a
// value left empty adds nothing. A zero character ends the line. Lookup ignores case and the first
// match wins, though both entries are kept.
INSTANTIATE_TEST_SUITE_P(
    Lines, StringTableCases,
    ::testing::Values(TableCase{"CommaBlankSplitsAndBareCommaIsIgnored",
                                u"[Default]\nMENU_NEW, New event\nMENU_EDIT,Edit\n",
                                u"English",
                                {{u"MENU_NEW", u"New event"}, {u"MENU_EDIT", kUndef}},
                                1},
                      TableCase{"SplitAtFirstSeparatorOnly",
                                u"[Default]\nFMT, %s, %s\n",
                                u"English",
                                {{u"FMT", u"%s, %s"}},
                                1},
                      TableCase{
                          "EscapedLineFeed",
                          u"[Default]\nMSG, first\\nsecond\nTWO, a\\\\nb\nLONE, end\\\n",
                          u"English",
                          {{u"MSG", u"first\nsecond"}, {u"TWO", u"a\\\nb"}, {u"LONE", u"end\\"}},
                          3},
                      TableCase{"TrailingControlsTrimmedOtherBlanksKept",
                                u"[Default]\nA,   lead and trail  \t \r\n B, x\n",
                                u"English",
                                {{u"A", u"  lead and trail"}, {u" B", u"x"}, {u"B", kUndef}},
                                2},
                      TableCase{"KeyLookupIgnoresCaseFirstEntryWins",
                                u"[Default]\nMENU_NEW, first\nmenu_new, second\n",
                                u"English",
                                {{u"menu_new", u"first"}, {u"Menu_New", u"first"}},
                                2},
                      TableCase{"EmptyValueAndCommentLines",
                                u"[Default]\n; comment\n\nEMPTY, \nK, v\n",
                                u"English",
                                {{u"EMPTY", kUndef}, {u"K", u"v"}},
                                1},
                      TableCase{"ZeroCharacterEndsTheLine",
                                std::u16string(u"[Default]\nK, ab") + u'\0' + u"cd\nL, 1\n",
                                u"English",
                                {{u"K", u"ab"}, {u"L", u"1"}},
                                2},
                      TableCase{"EmptyFile", u"", u"English", {{u"A", kUndef}}, 0}));

TEST(StringTable, ByteOrderMarkIsDroppedWhateverItIs) {
    StringTable table;
    ASSERT_TRUE(table.loadFromBytes(languageFile(u"MENU_NEW, New\n", false), u"English"));
    // Without a mark, the M of MENU_NEW is taken as the mark, leaving the key ENU_NEW.
    EXPECT_EQ(table.lookup(u"ENU_NEW"), u"New");
    EXPECT_EQ(table.lookup(u"MENU_NEW"), kUndefinedText);

    // A lone byte after the last character is no character.
    std::string bytes = languageFile(u"A, 1\n");
    bytes += 'x';
    ASSERT_TRUE(table.loadFromBytes(bytes, u"English"));
    EXPECT_EQ(table.lookup(u"A"), u"1");
    EXPECT_EQ(table.entries().size(), 1u);
}

// The file is read in pieces of at most 1999 characters, and each piece is parsed as a line. K
// keeps only the 1996 a's of its first piece.
TEST(StringTable, LongLinesArriveInPiecesOf1999Characters) {
    const std::u16string longValue(2100, u'a');
    // The second piece of the first long line holds no separator; the second long line's second
    // piece does and becomes an entry of its own.
    const std::u16string file =
        u"K, " + longValue + u"\n" + std::u16string(1999, u'x') + u"NEXT, v\n";
    StringTable table;
    ASSERT_TRUE(table.loadFromBytes(languageFile(file), u"English"));
    EXPECT_EQ(table.lookup(u"K"), std::u16string(1996, u'a'));
    EXPECT_EQ(table.lookup(u"NEXT"), u"v");
    EXPECT_EQ(table.entries().size(), 2u);

    // A line of exactly 1999 characters leaves its line feed as an empty piece.
    const std::u16string exact = u"E, " + std::u16string(1996, u'b') + u"\nF, 1\n";
    ASSERT_TRUE(table.loadFromBytes(languageFile(exact), u"English"));
    // E, plus 1996 b's fills one piece exactly, so E keeps all its b's and F is read from the
    // following line.
    EXPECT_EQ(table.lookup(u"E").size(), 1996u);
    EXPECT_EQ(table.lookup(u"F"), u"1");
}

// appName and helpFileName read APP_NAME and HELP_FILE. A missing HELP_FILE falls back to
// help.html, while a missing APP_NAME gives kUndefinedText. The second load starts over, so the
// first load's APP_NAME is gone.
TEST(StringTable, ApplicationAndHelpFileNames) {
    StringTable table;
    ASSERT_TRUE(table.loadFromBytes(languageFile(u"[Default]\nAPP_NAME, Orlavo\n"), u"English"));
    EXPECT_EQ(table.appName(), u"Orlavo");
    EXPECT_EQ(table.helpFileName(), u"help.html");

    ASSERT_TRUE(
        table.loadFromBytes(languageFile(u"[Default]\nHELP_FILE, hilfe.html\n"), u"German"));
    EXPECT_EQ(table.helpFileName(), u"hilfe.html");
    EXPECT_EQ(table.appName(), kUndefinedText);
}

// Gives the section header a language maps to, with [Default] used when no language is given.
TEST(StringTable, WantedSectionName) {
    EXPECT_EQ(StringTable::wantedSectionName(u"English"), u"[English]");
    EXPECT_EQ(StringTable::wantedSectionName(std::nullopt), u"[Default]");
}

// folder_ is declared before dir_, so it is constructed first and its path is ready when dir_ is
// initialised.
class StringTableFile : public ::testing::Test {
  protected:
    test::TempFolder folder_;
    const std::filesystem::path dir_ = folder_.path();
};

TEST_F(StringTableFile, LoadsFromFileAndFailsEmptyWhenUnreadable) {
    const auto path = dir_ / "local.dat";
    {
        // The inner block closes the stream, so the bytes reach the file before it is loaded.
        std::ofstream out(path, std::ios::binary);
        out << languageFile(
            u"[Default]\r\nAPP_NAME, Orlavo\r\n[German]\r\nAPP_NAME, Orlavo DE\r\n");
    }
    StringTable table;
    ASSERT_TRUE(table.loadFromFile(path, u"German"));
    EXPECT_EQ(table.appName(), u"Orlavo DE");

    // A failed load leaves the table empty rather than keeping the earlier entries.
    EXPECT_FALSE(table.loadFromFile(dir_ / "missing.dat", u"German"));
    EXPECT_TRUE(table.entries().empty());
    EXPECT_EQ(table.appName(), kUndefinedText);

    ASSERT_TRUE(table.loadFromFile(path, std::nullopt));
    EXPECT_EQ(table.appName(), u"Orlavo");
    // A directory cannot be read as a file, so this load fails and again empties the table.
    EXPECT_FALSE(table.loadFromFile(dir_, u"German"));
    EXPECT_TRUE(table.entries().empty());
}

}  // namespace
}  // namespace orlavo
