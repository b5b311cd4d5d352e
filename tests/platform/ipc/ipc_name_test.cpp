/*
 * Checks how object names become file names: plain ASCII, backslashes and ".." pass unchanged,
 * while '/', '%', a tab, non-ASCII units and lone surrogates each become '%' plus four hex digits
 * of the UTF-16 unit. Empty names are refused, and over-long names are hashed into a form marked
 * "%H". Real objects in a temporary root then show that case is kept and that a child process
 * reaches the same long name.
 */
#include "platform/ipc/ipc_name.h"

#include <gtest/gtest.h>

#include <string>

#include "ipc_test_support.h"
#include "platform/ipc/named_event.h"
#include "platform/ipc/named_mutex.h"
#include "platform/base/text.h"

namespace orlavo::test {
namespace {

using ce::detail::encodeObjectName;

struct EncodingCase {
    std::u16string name;
    std::string file;
};

class ObjectNameEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(ObjectNameEncodingTest, EncodesExactlyAndReadably) {
    EXPECT_EQ(encodeObjectName(GetParam().name), GetParam().file);
}

// Each unit is escaped on its own, so '%' (unit 0x0025) turns "100%" into "100%0025". The two-unit
// string holding an unpaired 0xD800 and then 'x' gives "%D800x" instead of being refused.
INSTANTIATE_TEST_SUITE_P(
    Names, ObjectNameEncodingTest,
    ::testing::Values(EncodingCase{u"$PROGRAM FILES$ORLAVO$STORAGE.DAT",
                                   "$PROGRAM FILES$ORLAVO$STORAGE.DAT"},
                      EncodingCase{u"ORV_STORAGE_CHANGED", "ORV_STORAGE_CHANGED"},
                      EncodingCase{u"a\\b", "a\\b"}, EncodingCase{u"a/b", "a%002Fb"},
                      EncodingCase{u"100%", "100%0025"}, EncodingCase{u"..", ".."},
                      EncodingCase{u"caf\u00e9", "caf%00E9"},
                      EncodingCase{u"tab\there", "tab%0009here"},
                      EncodingCase{std::u16string(u"\xD800x", 2), "%D800x"}));

TEST(ObjectNameTest, EmptyNamesAreRefused) {
    EXPECT_FALSE(encodeObjectName(u"").has_value());
    TempDeviceRoot root;
    EXPECT_FALSE(ce::NamedMutex::create(root.device(), u"").has_value());
    EXPECT_FALSE(ce::NamedEvent::create(root.device(), u"").has_value());
}

// The two 1001-unit names differ only in their last unit, so equal hashes would merge two objects,
// and the hashed result must still fit kMaxEncodedName.
TEST(ObjectNameTest, LongNamesAreHashedAndStayDistinct) {
    const std::u16string base(1000, u'A');
    const auto a = encodeObjectName(base + u"1");
    const auto b = encodeObjectName(base + u"2");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_LE(a->size(), ce::detail::kMaxEncodedName);
    EXPECT_NE(a->find("%H"), std::string::npos);
    // The longest name that is not hashed, and one unit more.
    const std::u16string fits(ce::detail::kMaxEncodedName, u'b');
    // Exactly kMaxEncodedName units of 'b' stay unchanged, and one unit more switches to the
    // hashed form.
    EXPECT_EQ(encodeObjectName(fits), std::string(fits.size(), 'b'));
    EXPECT_NE(encodeObjectName(fits + u"b")->find("%H"), std::string::npos);
}

TEST(ObjectNameTest, NamesAreCaseSensitiveAndLongNamesMeetAcrossProcesses) {
    TempDeviceRoot root;
    auto lower = ce::NamedMutex::create(root.device(), u"$program files$orlavo$storage.dat");
    auto upper = ce::NamedMutex::create(root.device(), u"$PROGRAM FILES$ORLAVO$STORAGE.DAT");
    ASSERT_TRUE(lower && upper);
    EXPECT_FALSE(upper->alreadyExisted());

    const std::string longName = std::string(600, 'L') + "\\$end";
    Child child(root.path());
    ASSERT_EQ(child.call("ecreate " + longName), "created");
    // The child encoded the 605-unit name in its own process, so opening it here only works when
    // both sides arrive at the same file; the same name with an extra 'x' must not match.
    auto event = ce::NamedEvent::open(root.device(), ce::toUtf16(longName));
    ASSERT_TRUE(event.has_value());
    ASSERT_TRUE(event->set());
    EXPECT_EQ(words(child.call("ewait " + longName + " 0"))[0], "signaled");
    EXPECT_FALSE(ce::NamedEvent::open(root.device(), ce::toUtf16(longName + "x")).has_value());
}

}  // namespace
}  // namespace orlavo::test
