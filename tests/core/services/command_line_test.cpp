/*
 * Checks three small text readers used on command-line input: a lookup that finds a keyed value in
 * a command line, a decimal reader that follows C-library rules, and a splitter for
 * comma-separated identifier lists. The lookup cases run as a parameterized suite of LookupCase
 * rows. Each row names the command line, key and capacity, and the value and count expected back.
 * The two readers are checked with plain tables of input and result, and values are compared
 * through UTF-8 so a failure prints readable text.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/decimal_number.h"
#include "platform/base/text.h"

namespace orlavo {
namespace {

// One lookup row: the command line, the key with its '=', the capacity handed to the lookup, and
// the expected value, or nullopt when the key must not be found.
struct LookupCase {
    const char* name;
    std::u16string commandLine;
    std::u16string key;
    std::size_t capacity;
    std::optional<std::u16string> value;
    // Characters the lookup reports as stored. The rows set this to the value's length plus one
    // for a terminator, cut to the capacity: the 3-character value "3,7" gives 4, and capacity 0
    // gives 0.
    std::size_t count;
};

// Lets gtest print a failing row by its name instead of dumping its bytes.
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(CommandLineLookup, FindsValue) {
    const LookupCase& c = GetParam();
    const auto found = findCommandLineValue(c.commandLine, c.key, c.capacity);
    // Presence is checked first and fatally, so the dereferences below run only when both sides
    // hold a value.
    ASSERT_EQ(found.has_value(), c.value.has_value());
    if (!found) return;
    EXPECT_EQ(ce::toUtf8(found->value), ce::toUtf8(*c.value));
    EXPECT_EQ(found->count, c.count);
}

// Two quoted values separated by a blank; the rows look up the first at the very start and the
// second after the blank.
const std::u16string kNotification = u"/T=\"128853828000000000\" /ID=\"3,7\"";
const std::u16string kTestRun = u"/F=\"\\My Documents\\orv1A.tmp\" /TEST=\"1\" ";
// 300 digits, more than the capacity can hold, so the CutAtCapacity row shows the value cut to 258
// characters.
const std::u16string kLong(300, u'9');
// The rows treat this capacity as room for 258 characters and a terminator, so every value that
// reaches it reports a count of 259.
constexpr std::size_t kCap = kCommandLineValueCapacity;

// A key matches only at the start or right after a blank, and a tab does not count as a blank; the
// search moves past a false match inside another key. A quoted value runs to its closing quote, or
// to the end if there is none, and may hold blanks. An unquoted value ends at a blank or at the
// end, and a key with nothing after it is found with an empty value. Keys are compared with case.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineLookup,
    ::testing::Values(
        LookupCase{"QuotedAtStart", kNotification, u"/T=", kCap, u"128853828000000000", 19},
        LookupCase{"QuotedAfterBlank", kNotification, u"/ID=", kCap, u"3,7", 4},
        LookupCase{"QuotedWithBlanks", kTestRun, u"/F=", kCap, u"\\My Documents\\orv1A.tmp", 24},
        LookupCase{"TestFlag", kTestRun, u"/TEST=", kCap, u"1", 2},
        LookupCase{"UnquotedEndsAtBlank", u"/A=install /B=x", u"/A=", kCap, u"install", 8},
        LookupCase{"UnquotedToEnd", u"/B=x /A=Install", u"/A=", kCap, u"Install", 8},
        LookupCase{"MissingClosingQuote", u"/F=\"\\Temp\\orv 2.tmp", u"/F=", kCap,
                   u"\\Temp\\orv 2.tmp", 16},
        LookupCase{"EmptyQuoted", u"/TEST=\"\" /F=\"x\"", u"/TEST=", kCap, u"", 1},
        LookupCase{"KeyAtEnd", u"/X=1 /A=", u"/A=", kCap, u"", 1},
        LookupCase{"KeyInsideOtherKeyIsNotFound", u"/XA=install", u"/A=", kCap, std::nullopt, 0},
        LookupCase{"SearchGoesOnAfterFalseMatch", u"/XA=no /A=yes", u"/A=", kCap, u"yes", 4},
        LookupCase{"TabIsNoBlank", u"x\t/A=1", u"/A=", kCap, std::nullopt, 0},
        LookupCase{"KeysAreCaseSensitive", u"/t=\"5\"", u"/T=", kCap, std::nullopt, 0},
        LookupCase{"EmptyCommandLine", u"", u"/T=", kCap, std::nullopt, 0},
        LookupCase{"TimeChange", u"TIMECHANGE", u"/ID=", kCap, std::nullopt, 0},
        LookupCase{"CutAtCapacity", u"/ID=\"" + kLong + u"\"", u"/ID=", kCap,
                   std::u16string(258, u'9'), 259},
        LookupCase{"FitsExactly", u"/ID=" + std::u16string(258, u'9'), u"/ID=", kCap,
                   std::u16string(258, u'9'), 259},
        LookupCase{"OneOverCapacity", u"/ID=" + std::u16string(259, u'9'), u"/ID=", kCap,
                   std::u16string(258, u'9'), 259},
        LookupCase{"CapacityOneHoldsOnlyTheTerminator", u"/A=abc", u"/A=", 1, u"", 1},
        LookupCase{"CapacityZeroStoresNothing", u"/A=abc", u"/A=", 0, u"", 0}));

// The 32-bit reader skips leading space, tab, CR and LF, takes one optional sign, reads digits up
// to the first other character, and yields 0 when no digit follows. Out-of-range text clamps to
// the int32 limits, so "2147483648" gives the maximum and "-2147483649" the minimum. A blank
// between sign and digits, as in " - 5", or a second sign stops the read at 0.
TEST(DecimalNumber, ReadsLikeTheCLibrary) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    const std::pair<std::u16string, std::int32_t> cases[] = {
        {u"123", 123},
        {u"  42", 42},
        {u"\t\r\n-7", -7},
        {u"+5", 5},
        {u"12abc", 12},
        {u"007", 7},
        {u"abc", 0},
        {u"", 0},
        {u"-", 0},
        {u"+-1", 0},
        {u" - 5", 0},
        {u"1 2", 1},
        {u"2147483647", kMax},
        {u"2147483648", kMax},
        {u"-2147483648", kMin},
        {u"-2147483649", kMin},
        {u"99999999999999999999999", kMax},
        {u"-99999999999999999999999x", kMin},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseDecimalLong(text), expected) << ce::toUtf8(text);
    }

    // The 64-bit reader follows the same rules with the int64 limits; "4294967296" shows there is
    // no wrap at 32 bits.
    constexpr auto kMax64 = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin64 = std::numeric_limits<std::int64_t>::min();
    const std::pair<std::u16string, std::int64_t> cases64[] = {
        {u"128853828000000000", 128853828000000000LL},
        {u"-128853828000000000", -128853828000000000LL},
        {u"9223372036854775807", kMax64},
        {u"9223372036854775808", kMax64},
        {u"-9223372036854775808", kMin64},
        {u"-9223372036854775809", kMin64},
        {u"4294967296", 4294967296LL},
        {u"x1", 0},
    };
    for (const auto& [text, expected] : cases64) {
        EXPECT_EQ(parseDecimalInt64(text), expected) << ce::toUtf8(text);
    }
}

// Each comma-separated piece is read as a number on its own. An empty or non-numeric piece yields
// 0 and stays in the list, a trailing comma adds a final 0, and an empty value gives an empty
// list. As the last row shows, "-1" and a number above the unsigned 32-bit range both come out as
// 4294967295.
TEST(IdentifierList, SplitsAtCommas) {
    using Ids = std::vector<std::uint32_t>;
    const std::pair<std::u16string, Ids> cases[] = {
        {u"3,7", Ids{3, 7}},
        {u"7,3,7", Ids{7, 3, 7}},  // the store walk, not the list, keeps an event once
        {u"42", Ids{42}},
        {u"", Ids{}},
        {u"1,,2", Ids{1, 0, 2}},
        {u"1,x,2", Ids{1, 0, 2}},
        {u"1,", Ids{1, 0}},
        {u" 12,+13,14z", Ids{12, 13, 14}},
        {u"2147483648,4294967295", Ids{2147483648u, 4294967295u}},
        {u"-1,99999999999", Ids{4294967295u, 4294967295u}},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(parseIdentifierList(value), expected) << ce::toUtf8(value);
    }
}

TEST(IdentifierList, KeepsTheFirst32) {
    using Ids = std::vector<std::uint32_t>;
    std::u16string value;
    Ids expected;
    // Builds "1,2,...,40" and expects back only the ids up to kMaxDueIdentifiers, so pieces past
    // the limit are dropped, not reported.
    for (std::uint32_t id = 1; id <= 40; ++id) {
        if (!value.empty()) value += u',';
        value += ce::toUtf16(std::to_string(id));
        if (id <= kMaxDueIdentifiers) expected.push_back(id);
    }
    EXPECT_EQ(parseIdentifierList(value), expected);

    // Exactly 32 with a trailing comma: the empty 33rd piece is not kept either.
    std::u16string full;
    for (std::uint32_t id = 1; id <= 32; ++id) full += ce::toUtf16(std::to_string(id)) + u",";
    EXPECT_EQ(parseIdentifierList(full), expected);
}

}  // namespace
}  // namespace orlavo
