/*
 * Tests triggerArguments, which turns a FileTime and a list of uids into runner command-line texts
 * of the form /T="time" /ID="a,b", and triggerArgumentsTime, which reads the time back out of such
 * a text. A long list is spread over several texts. A local parser re-reads the identifiers of
 * each text, so the split can be checked against the runner's limits on length and identifier
 * count, and against the order of the uids.
 */
#include "engine/trigger_arguments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/text.h"

namespace orlavo {
namespace {

// The identifiers of one text, as the runner reads them.
std::vector<std::uint32_t> identifiersOf(const std::u16string& text) {
    // Takes everything between /ID=" and the next quote and parses each comma-separated piece with
    // stoul; /ID="3,7" gives {3, 7}.
    const std::string utf8 = ce::toUtf8(text);
    const auto start = utf8.find("/ID=\"") + 5;
    const auto end = utf8.find('"', start);
    std::vector<std::uint32_t> ids;
    std::size_t position = start;
    while (position < end) {
        // When no comma is left before the closing quote, the last piece ends at the quote.
        const auto comma = std::min(utf8.find(',', position), end);
        ids.push_back(
            static_cast<std::uint32_t>(std::stoul(utf8.substr(position, comma - position))));
        position = comma + 1;
    }
    return ids;
}

TEST(TriggerArgumentsTest, TimeIsSignedDecimalAndIdsFollowTheSetOrder) {
    const auto time = *ce::makeFileTime(2009, 4, 28, 9, 0);
    const std::vector<std::uint32_t> uids{3, 7};
    const auto texts = triggerArguments(time, uids);
    ASSERT_EQ(texts.size(), 1u);
    // The time is written as plain decimal ticks, and the ids keep the order they were given in;
    // an empty uid list yields no text at all.
    EXPECT_EQ(texts[0], u"/T=\"128853828000000000\" /ID=\"3,7\"");
    EXPECT_TRUE(triggerArguments(time, {}).empty());
}

// The time of every text comes back; a text of another form has none.
TEST(TriggerArgumentsTest, TimeIsReadBackFromTheText) {
    // The round trip covers zero, a time one tick off a whole minute, and the largest signed
    // 64-bit value.
    for (const ce::FileTime time :
         {ce::FileTime{0}, *ce::makeFileTime(2009, 4, 28, 9, 0) + 1,
          static_cast<ce::FileTime>(std::numeric_limits<std::int64_t>::max())}) {
        for (const auto& text : triggerArguments(time, std::vector<std::uint32_t>{1, 2})) {
            EXPECT_EQ(triggerArgumentsTime(text), time) << ce::toUtf8(text);
        }
    }
    // Rejected forms: empty, an empty time, a negative sign, trailing letters, no closing quote, a
    // leading space, and one past the signed 64-bit maximum.
    for (const std::u16string_view other :
         {u"", u"/T=\"\" /ID=\"1\"", u"/T=\"-5\" /ID=\"1\"", u"/T=\"12x\" /ID=\"1\"", u"/T=\"123",
          u" /T=\"123\"", u"/T=\"9223372036854775808\" /ID=\"1\""}) {
        EXPECT_EQ(triggerArgumentsTime(other), std::nullopt) << ce::toUtf8(other);
    }
}

// Case: count consecutive uids from firstUid, and how many texts they must split into.
struct SplitCase {
    const char* name;
    std::size_t count;
    std::uint32_t firstUid;
    std::size_t expectedTexts;
};

class TriggerArgumentsSplitTest : public ::testing::TestWithParam<SplitCase> {};

// Every text fits what the runner reads (259 characters, 32 identifiers), and together the texts
// name every identifier once, in order.
TEST_P(TriggerArgumentsSplitTest, EveryTextFitsTheRunnerAndNoIdentifierIsLost) {
    const SplitCase& c = GetParam();
    std::vector<std::uint32_t> uids;
    for (std::size_t i = 0; i < c.count; ++i)
        uids.push_back(c.firstUid + static_cast<std::uint32_t>(i));

    const auto time = *ce::makeFileTime(2031, 3, 10, 9, 0);
    const auto texts = triggerArguments(time, uids);
    EXPECT_EQ(texts.size(), c.expectedTexts);
    std::vector<std::uint32_t> named;
    for (const auto& text : texts) {
        EXPECT_LE(text.size(), kMaxRunnerCommandLine) << ce::toUtf8(text);
        const auto ids = identifiersOf(text);
        EXPECT_LE(ids.size(), kMaxRunnerIdentifiers);
        named.insert(named.end(), ids.begin(), ids.end());
    }
    EXPECT_EQ(named, uids);
}

// 32 short ids fit one text and 33 need two; with ten-digit ids the line length limits each text
// to 20, so 40 ids take 2 texts and 100 take 5.
INSTANTIATE_TEST_SUITE_P(
    Groups, TriggerArgumentsSplitTest,
    ::testing::Values(SplitCase{"Small", 32, 1, 1}, SplitCase{"ThirtyThree", 33, 1, 2},
                      // 10-digit identifiers: 20 fit the room of one command line.
                      SplitCase{"LongIds", 40, 4'000'000'000u, 2},
                      SplitCase{"Many", 100, 1'000'000'000u, 5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orlavo
