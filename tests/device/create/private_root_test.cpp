// A device root is private to the user who made it: the tools make it so, make a root that was
// opened up private again when they open it, and refuse a root of another user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cedevice_runner.h"
#include "private_tree.h"

namespace orlavo::test {
namespace {

namespace fs = std::filesystem;

// Programs that open an existing device named on their command line.
struct Opener {
    const char* what;
    std::vector<std::string> (*args)(const std::string& dir);
    const char* prefix;  // of what the program says on stderr
};

const Opener kOpeners[] = {
    {"cedevice log",
     [](const std::string& dir) {
         return std::vector<std::string>{CEDEVICE, "log", dir};
     },
     "cedevice: "},
    {"orlavoctl list",
     [](const std::string& dir) {
         return std::vector<std::string>{ORLAVOCTL, "list", "--device", dir, "--json"};
     },
     "orlavoctl: "},
};

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

class PrivateRootTest : public CedeviceTest {
  protected:
    void SetUp() override { createDevice(); }

    ProgramResult open(const Opener& opener) {
        return runProgram(opener.args(device.string()), folder.path());
    }
};

TEST_F(PrivateRootTest, ANewDeviceIsPrivateToItsOwner) {
    EXPECT_EQ(notPrivate(device), std::vector<std::string>{});
}

TEST_F(PrivateRootTest, ARootOpenedUpIsMadePrivateAgainWhenOpenedAndSaysSoOnce) {
    const std::string message = "tightened permissions of " + device.string() + " to owner-only\n";
    for (const Opener& opener : kOpeners) {
        SCOPED_TRACE(opener.what);
        openUp(device);
        ASSERT_FALSE(notPrivate(device).empty());

        const auto first = open(opener);
        EXPECT_EQ(first.exitCode, 0) << first.err;
        EXPECT_EQ(count(first.err, opener.prefix + message), 1u) << first.err;
        EXPECT_EQ(notPrivate(device), std::vector<std::string>{});

        const auto again = open(opener);
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(count(again.err, "tightened"), 0u) << again.err;
    }
}

TEST_F(PrivateRootTest, ARootOfAnotherUserIsRefusedAndLeftAsItIs) {
    constexpr uid_t kOther = 65534;
    ASSERT_EQ(::chmod(device.c_str(), 0755), 0);
    if (::chown(device.c_str(), kOther, kOther) != 0) {
        GTEST_SKIP() << "giving a folder to another user needs root";
    }
    for (const Opener& opener : kOpeners) {
        SCOPED_TRACE(opener.what);
        const auto result = open(opener);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_EQ(result.err.rfind(opener.prefix, 0), 0u) << result.err;
        EXPECT_NE(result.err.find(device.string() + " belongs to another user (uid 65534)"),
                  std::string::npos)
            << result.err;
        struct stat st {};
        ASSERT_EQ(::stat(device.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u) << "a refused root is not touched";
    }
}

}  // namespace
}  // namespace orlavo::test
