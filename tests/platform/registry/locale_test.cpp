/*
 * Tests the locale and device readers over the registry. writeDefaultLocale fills in the defaults.
 * Each getter reads its own value under LocalMachine and fails alone when that value is missing or
 * has the wrong type. phonePresent reads the Status value under System\State\Phone.
 */
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "platform/store/locale.h"

namespace orlavo::test {
namespace {

constexpr ce::RegRoot kLM = ce::RegRoot::LocalMachine;

using LocaleTest = DeviceTest;

TEST_F(LocaleTest, ANewDeviceHasTheDefaultValues) {
    ASSERT_TRUE(ce::writeDefaultLocale(reg()));
    EXPECT_EQ(ce::localeLanguageName(reg()), u"English");
    EXPECT_EQ(ce::localeShortDate(reg()), u"M/d/yyyy");
    EXPECT_EQ(ce::localeTimeFormat(reg()), u"h:mm:ss tt");
    EXPECT_EQ(ce::localeDateSeparator(reg()), u"/");
    EXPECT_EQ(ce::localeAmDesignator(reg()), u"AM");
    EXPECT_EQ(ce::localePmDesignator(reg()), u"PM");
    const auto screen = ce::screenInfo(reg());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->width, 240u);
    EXPECT_EQ(screen->height, 320u);
    EXPECT_EQ(screen->dpi, 96u);
    EXPECT_TRUE(ce::phonePresent(reg()));
}

TEST_F(LocaleTest, AMissingOrIllTypedValueFailsItsGetter) {
    ASSERT_TRUE(ce::writeDefaultLocale(reg()));
    ASSERT_TRUE(reg().deleteValue(kLM, ce::kLocaleKey, ce::kLanguageValue));
    EXPECT_EQ(ce::localeLanguageName(reg()), std::nullopt);
    // A DWORD where a string is expected fails localeShortDate just as a missing value would.
    ASSERT_TRUE(reg().setDword(kLM, ce::kLocaleKey, ce::kShortDateValue, 1));
    EXPECT_EQ(ce::localeShortDate(reg()), std::nullopt);
    EXPECT_EQ(ce::localeTimeFormat(reg()), u"h:mm:ss tt");  // the others stay
    ASSERT_TRUE(reg().deleteValue(kLM, ce::kScreenKey, ce::kScreenDpiValue));
    // screenInfo needs all of its values, so losing only the dpi value fails the whole result.
    EXPECT_EQ(ce::screenInfo(reg()), std::nullopt);

    // Writing the value back as a string makes its getter work again.
    ASSERT_TRUE(reg().setString(kLM, ce::kLocaleKey, ce::kLanguageValue, u"German"));
    EXPECT_EQ(ce::localeLanguageName(reg()), u"German");
}

TEST_F(LocaleTest, ThePhoneFlagNeedsANonZeroStatusDword) {
    // This test does not call writeDefaultLocale, so the Status value starts out missing.
    EXPECT_FALSE(ce::phonePresent(reg()));  // absent
    struct Case {
        ce::RegType type;
        std::vector<std::uint8_t> data;
        bool present;
    };
    const std::vector<Case> cases = {
        {ce::RegType::Dword, ce::dwordBytes(1), true},
        {ce::RegType::Dword, ce::dwordBytes(0x10), true},  // radio off: still a phone
        {ce::RegType::Dword, ce::dwordBytes(0), false},
        {ce::RegType::Sz, ce::stringBytes(u"1"), false},
        {ce::RegType::Binary, {1, 0, 0, 0}, false},
    };
    // Each case overwrites the same Status value. Only a non-zero DWORD counts, whatever its bits
    // are.
    for (const auto& c : cases) {
        ASSERT_TRUE(reg().setValue(kLM, u"System\\State\\Phone", u"Status", c.type, c.data));
        EXPECT_EQ(ce::phonePresent(reg()), c.present);
    }
}

}  // namespace
}  // namespace orlavo::test
