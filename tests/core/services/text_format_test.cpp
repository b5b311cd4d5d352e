#include "core/text_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/base/text.h"

namespace orlavo {
namespace {

std::string fmt(std::u16string_view format, std::initializer_list<FormatArg> args = {}) {
    return ce::toUtf8(formatText(format, args));
}

TEST(TextFormat, FillsPlaceholdersInOrder) {
    EXPECT_EQ(fmt(u"%s %s %s, %s", {u"09:00", u"28.04.09", u"Tue", u"once"}),
              "09:00 28.04.09 Tue, once");
    EXPECT_EQ(fmt(u"Normal %d/%d", {3, 5}), "Normal 3/5");
    EXPECT_EQ(fmt(u"%d%%", {100}), "100%");
    EXPECT_EQ(fmt(u"%d %d %d",
                  {-2147483647 - 1, std::numeric_limits<std::uint64_t>::max(), std::int64_t{-5}}),
              "-2147483648 18446744073709551615 -5");
    const std::u16string owned = u"Bob";
    const char16_t* absent = nullptr;
    EXPECT_EQ(fmt(u"[%s][%s]", {owned, absent}), "[Bob][]");
    EXPECT_EQ(fmt(u"plain text"), "plain text");
    EXPECT_EQ(fmt(u""), "");
}

// A language text is data: more placeholders than arguments, or directives this formatter does
// not know, must neither read memory that was not passed nor print anything made up.
TEST(TextFormat, HostileFormatsPrintNoGarbage) {
    const std::pair<std::u16string, std::string> noArgs[] = {
        {u"%s%s%s%s%s%s%s%s", ""},
        {u"a%sb%dc", "abc"},
        {u"%n%x%p%ls%hs%02d%-5s", "%n%x%p%ls%hs%02d%-5s"},
        {u"100%", "100%"},
        {u"%%s", "%s"},
        {u"%%%", "%%"},
        {u"%S%D", "%S%D"},
    };
    for (const auto& [format, expected] : noArgs) {
        EXPECT_EQ(fmt(format), expected) << ce::toUtf8(format);
    }
    EXPECT_EQ(fmt(u"%s and %s and %s", {u"one"}), "one and  and ");
    EXPECT_EQ(fmt(u"%x%s", {u"a"}), "%xa");
    // Surplus arguments are ignored.
    EXPECT_EQ(fmt(u"%s", {u"a", u"b", 3}), "a");
}

TEST(TextFormat, SwappedPlaceholdersStillShowTheValues) {
    EXPECT_EQ(fmt(u"%d: %s", {u"Bob", 7}), "Bob: 7");
}

}  // namespace
}  // namespace orlavo
