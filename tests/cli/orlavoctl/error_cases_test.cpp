// Bad input ends with one clear line on stderr, nothing on stdout and a non-zero exit; --help
// works on every command.
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace orlavo::test {
namespace {

// Builds a temporary folder of store fixtures for each test and runs orlavoctl against them
// through runCtl. SetUp writes a valid one-event store, several hand-written byte files and a
// folder. resolve turns "@name" arguments into paths inside that folder, so the case table can
// name fixtures without knowing where the folder is. One test checks that each bad invocation
// exits non-zero, prints nothing on stdout and prints one stderr line that starts with "orlavoctl:
// " and holds the expected text. The other checks that --help works on each command and at top
// level.
class ErrorCases : public ::testing::Test {
  protected:
    void SetUp() override {
        ORVItem once = record(1);
        once.eventTime = at("2009-04-28 09:00:00");
        once.phone = u"555";
        once.smsText = u"hi";
        saveStore(file("good.dat"), {once});
        writeBytes(file("magic.dat"), {0x00, 0xDE, 0x04, 0x01, 0x02, 0x00, 0x00, 0x00});
        writeBytes(file("old.dat"), {0x01, 0xDE, 0x03, 0x01, 0x02, 0x00, 0x00, 0x00});
        writeBytes(file("version.dat"), {0x01, 0xDE, 0x04, 0x01, 0x02, 0x00, 0x01, 0x00});
        writeBytes(file("short.dat"), {0x01, 0xDE, 0x04});
        writeBytes(file("empty.dat"), {});
        // A directory where a store file is expected; the table uses it both as a store and as a
        // device root.
        std::filesystem::create_directory(file("folder.dat"));
    }

    // Paths are built on demand and need not exist: "@missing.dat" resolves to a file that SetUp
    // never creates.
    std::string file(const char* name) const { return (folder.path() / name).string(); }

    // "@name" stands for the path of that fixture file.
    std::vector<std::string> resolve(std::vector<std::string> args) const {
        for (auto& arg : args) {
            // The empty check keeps arg[0] valid; c_str() + 1 drops the '@', so "@good.dat"
            // becomes the path of good.dat in the folder.
            if (!arg.empty() && arg[0] == '@') arg = file(arg.c_str() + 1);
        }
        return args;
    }

    TempFolder folder;
};

TEST_F(ErrorCases, EachBadInputGivesOneLineAndANonZeroExit) {
    struct Case {
        std::vector<std::string> args;
        const char* message;  // a part of the one line
    };
    // Each message only has to appear somewhere in stderr, so a case may give just a fragment such
    // as "--uid".
    const std::vector<Case> cases = {
        {{"list", "--store", "@missing.dat"}, "cannot open"},
        {{"list", "--store", "@folder.dat"}, "is a folder"},
        {{"list", "--store", "@magic.dat", "--json"}, "not an event store: magic 0xDE00"},
        {{"list", "--store", "@old.dat"}, "format version 0x0103"},
        {{"active", "--store", "@version.dat"}, "unknown store version 0x00010002"},
        {{"list", "--store", "@short.dat"}, "too short"},
        {{"next", "--store", "@empty.dat", "--uid", "1"}, "too short"},
        {{"active", "--store", "@good.dat", "--at", "2009-04-27 10:3"}, "--at takes"},
        {{"active", "--store", "@good.dat", "--at", "2009-02-29 10:00:00"}, "--at takes"},
        {{"next", "--store", "@good.dat", "--uid", "1", "--at", "yesterday"}, "--at takes"},
        {{"next", "--store", "@good.dat", "--uid", "99"}, "no event with uid 99"},
        {{"next", "--store", "@good.dat", "--uid", "x1"}, "--uid takes"},
        {{"next", "--store", "@good.dat", "--uid", "0"}, "--uid takes"},
        {{"next", "--store", "@good.dat", "--uid", "1", "--count", "0"}, "--count takes"},
        {{"next", "--store", "@good.dat"}, "--uid"},
        {{"list", "--store", "@good.dat", "--frobnicate"}, "--frobnicate"},
        {{"frobnicate"}, "orlavoctl --help"},
        {{"lst"}, "unknown command 'lst'; did you mean 'list'?"},
        {{"actve", "--store", "@good.dat"}, "did you mean 'active'?"},
        {{"list", "--store", "@good.dat", "stray"}, "unexpected argument 'stray' for 'list'"},
        {{}, "orlavoctl --help"},
        {{"list"}, "exactly one of --store FILE and --device DIR"},
        {{"list", "--store", "@good.dat", "--device", "@folder.dat"}, "exactly one of"},
        {{"list", "--device", "@folder.dat"}, "is not a device root"},
        {{"add", "--store", "@good.dat", "--device", "@folder.dat", "--restart", "--next24h",
          "09:00"},
         "changes go only through a device"},
        {{"remove", "--device", "@folder.dat", "--uid", "1", "--store", "@good.dat"},
         "changes go only through a device"},
        {{"disable", "--device", "@folder.dat", "--uid", "1"}, "is not a device root"},
        {{"skip", "--uid", "1"}, "--device"},
    };
    for (const auto& c : cases) {
        const auto args = resolve(c.args);
        std::string line;
        // The joined command line, with a trailing space, labels any failure so the failing case
        // can be found.
        for (const auto& arg : args) line += arg + " ";
        SCOPED_TRACE(line);
        const auto result = runCtl(args);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_EQ(result.out, "");
        // ASSERT ends the test here on empty stderr, so the size() - 1 below never wraps around.
        ASSERT_FALSE(result.err.empty());
        // rfind with position 0 returns 0 only when stderr begins with the prefix.
        EXPECT_EQ(result.err.rfind("orlavoctl: ", 0), 0u) << result.err;
        // The first newline must be the last character, so stderr holds exactly one line and ends
        // with a newline.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST_F(ErrorCases, EveryCommandHasHelp) {
    for (const char* command :
         {"list", "active", "next", "add", "remove", "enable", "disable", "skip", "unskip"}) {
        SCOPED_TRACE(command);
        // Help is a success: it exits 0 and prints to stdout rather than stderr.
        const auto result = runCtl({command, "--help"});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(result.out.find(std::string("Usage: orlavoctl ") + command), std::string::npos)
            << result.out;
    }
    const auto top = runCtl({"--help"});
    EXPECT_EQ(top.exitCode, 0);
    EXPECT_NE(top.out.find("Subcommands:"), std::string::npos);
}

}  // namespace
}  // namespace orlavo::test
