/*
 * Tests screen sizing: scaleToDpi turns logical sizes into pixels for a dpi, and screenClassOf
 * sorts screens into class 0, 1 or 2 by their smaller side. readDeviceScreen reads width, height
 * and dpi from the device registry under kScreenKey, refusing missing or impossible values.
 */
#include "platform/ui/screen.h"

#include <gtest/gtest.h>

#include "platform/store/locale.h"
#include "tests/support/temp_device.h"

namespace {

struct ScaleCase {
    int logical;
    std::uint32_t dpi;
    int expected;
};

TEST(ScaleToDpiTest, RoundsHalfAwayFromZero) {
    const ScaleCase cases[] = {
        {0, 192, 0},   {2, 96, 2},  {28, 192, 56}, {-28, 192, -56}, {1, 144, 2},
        {-1, 144, -2}, {3, 128, 4}, {-3, 128, -4}, {5, 131, 7},     {-5, 131, -7},
        {6, 120, 8},   {1, 47, 0},  {1, 48, 1},    {-1, 48, -1},    {100000, 4800, 5000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ceui::scaleToDpi(c.logical, c.dpi), c.expected)
            << c.logical << " at " << c.dpi << " dpi";
    }
}

TEST(ScreenClassTest, BothSidesDecide) {
    struct Case {
        int width, height, expected;
    };
    // The smaller side decides: below 320 is class 0, 320 to 479 is class 1, 480 and more is class
    // 2. So 319 × 800 is class 0 and 479 × 640 is class 1.
    const Case cases[] = {{240, 320, 0}, {320, 240, 0}, {320, 320, 1}, {480, 320, 1},
                          {320, 480, 1}, {479, 640, 1}, {480, 640, 2}, {640, 480, 2},
                          {480, 480, 2}, {319, 800, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ceui::screenClassOf(c.width, c.height), c.expected)
            << c.width << " x " << c.height;
    }
}

class DeviceScreenTest : public ::testing::Test {
  protected:
    // The device's registry is reached through two dereferences of the value registry() returns.
    ce::Registry& reg() { return **device_.device().registry(); }
    bool set(std::u16string_view value, std::uint32_t number) {
        return reg().setDword(ce::RegRoot::LocalMachine, ce::kScreenKey, value, number);
    }
    orlavo::test::TempDevice device_;
};

TEST_F(DeviceScreenTest, ReadsTheThreeValues) {
    ASSERT_TRUE(set(ce::kScreenWidthValue, 480));
    ASSERT_TRUE(set(ce::kScreenHeightValue, 640));
    ASSERT_TRUE(set(ce::kScreenDpiValue, 192));
    const auto screen = ceui::readDeviceScreen(device_.device());
    ASSERT_TRUE(screen.ok()) << screen.error().message();
    EXPECT_EQ(screen->width, 480);
    EXPECT_EQ(screen->height, 640);
    EXPECT_EQ(screen->dpi, 192u);
    EXPECT_EQ(screen->screenClass(), 2);
    EXPECT_EQ(screen->scale(28), 56);
}

TEST_F(DeviceScreenTest, MissingOrImpossibleValuesAreRefused) {
    ASSERT_TRUE(set(ce::kScreenWidthValue, 240));
    ASSERT_TRUE(set(ce::kScreenHeightValue, 320));
    // Width and height alone are not enough: a missing dpi gives NotFound.
    EXPECT_EQ(ceui::readDeviceScreen(device_.device()).code(), ce::Errc::NotFound);
    ASSERT_TRUE(set(ce::kScreenDpiValue, 0));
    // A dpi of 0 is present but impossible, so it is refused as Invalid.
    EXPECT_EQ(ceui::readDeviceScreen(device_.device()).code(), ce::Errc::Invalid);
    ASSERT_TRUE(set(ce::kScreenDpiValue, 96));
    // A height of 0x80000000 does not fit a signed int, so it is refused as Invalid.
    ASSERT_TRUE(set(ce::kScreenHeightValue, 0x80000000u));
    EXPECT_EQ(ceui::readDeviceScreen(device_.device()).code(), ce::Errc::Invalid);
}

}  // namespace
