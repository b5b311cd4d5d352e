// Number cleaning for call forwarding and SMS, and the split of an SMS recipients list.
#include <gtest/gtest.h>

#include "runner/actions.h"
#include "runner/orv_sms/recipients.h"

namespace orlavo::test {
namespace {

struct CleanCase {
    std::u16string text;
    std::u16string number;
};

class CleanNumberTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanNumberTest, KeepsDigitsPlusAndHyphens) {
    EXPECT_EQ(runner::cleanNumber(GetParam().text), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CleanNumberTest,
    ::testing::Values(CleanCase{u"\"Anna Berg\" <+49 (170) 123-4567>", u"+49170123-4567"},
                      CleanCase{u"+49 (170) 123-4567", u"+49170123-4567"},
                      CleanCase{u"Name <+44 20", u"+4420"},  // no ">": to the end
                      CleanCase{u"<1> <2>", u"1"},           // the first pair only
                      CleanCase{u"()  ", u""}, CleanCase{u"", u""}));

struct SplitCase {
    std::u16string list;
    std::vector<std::u16string> numbers;
};

class SplitRecipientsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitRecipientsTest, GivesTheNumbersInOrder) {
    EXPECT_EQ(runner::sms::splitRecipients(GetParam().list), GetParam().numbers);
}

const std::u16string k70Digits(70, u'7');

INSTANTIATE_TEST_SUITE_P(
    Table, SplitRecipientsTest,
    ::testing::Values(
        // Two picked contacts, each with its trailing ";".
        SplitCase{u"\"Anna Berg\" <+49 (170) 123-4567>;\"Ben\" <+44 20 7946>;",
                  {u"+491701234567", u"+44207946"}},
        SplitCase{u"+49 (170) 123-45 67", {u"+491701234567"}},  // a typed number
        SplitCase{u"1;;2", {u"1", u"", u"2"}},  // an empty entry between two separators
        SplitCase{u";1", {u"", u"1"}}, SplitCase{u"1;", {u"1"}}, SplitCase{u"", {}},
        SplitCase{u"Name <12", {u"12"}}, SplitCase{k70Digits, {k70Digits.substr(0, 63)}}));

}  // namespace
}  // namespace orlavo::test
