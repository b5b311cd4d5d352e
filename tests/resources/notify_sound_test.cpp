// The notification sound the package carries beside the runner: a PCM WAVE file that a phone's
// sound system plays as it is, short, audible, unclipped, and free of clicks at its ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::uint32_t u32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}
std::uint16_t u16(const std::string& bytes, std::size_t at) {
    std::uint16_t value = 0;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

TEST(NotifySoundTest, IsAShortCleanPcmWave) {
    std::ifstream in(std::filesystem::path(ORLAVO_RESOURCES_DIR) / "Notify.wav", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(bytes, 16), 16u);  // plain PCM format block
    EXPECT_EQ(u16(bytes, 20), 1u);   // PCM
    const std::uint16_t channels = u16(bytes, 22);
    const std::uint32_t rate = u32(bytes, 24);
    const std::uint16_t bits = u16(bytes, 34);
    EXPECT_EQ(channels, 1u);
    EXPECT_EQ(bits, 16u);
    EXPECT_EQ(u32(bytes, 28), rate * channels * bits / 8);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    ASSERT_EQ(u32(bytes, 40), bytes.size() - 44);

    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    const double seconds = static_cast<double>(samples.size()) / rate;
    EXPECT_GE(seconds, 0.2);
    EXPECT_LE(seconds, 1.5);
    int peak = 0;
    for (const std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 32767 / 5) << "too quiet to notice";
    EXPECT_LT(peak, 32767 * 95 / 100) << "clipped";
    // Starting and ending near silence keeps the speaker from clicking.
    EXPECT_LT(std::abs(samples.front()), 32767 / 100);
    EXPECT_LT(std::abs(samples.back()), 32767 / 100);
}

}  // namespace
