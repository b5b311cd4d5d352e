// The custom tool as the setup library runs it: a real process in the installation folder, with
// the test runner beside it as "OrlavoUtil.exe".
#include "install/customtool/custom_tool.h"

#include <gtest/gtest.h>

#include "install_test_support.h"
#include "platform/files/process.h"

namespace orlavo::test {
namespace {

// Installation folder where the tool and the runner sit side by side, as the setup library places
// them.
const std::u16string kFolder = u"\\Program Files\\Orlavo";

// One command line given to the tool, the exit code it must end with, and whether the runner
// beside it must be started.
struct ToolCase {
    const char16_t* commandLine;
    int exitCode;
    bool startsRunner;
};

class CustomToolTest : public InstallTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(CustomToolTest, ExitCodeAndRunnerStartFollowTheAction) {
    const ToolCase& c = GetParam();
    copyIn(BuiltFiles::customTool(), kFolder + u"\\OrlavoCustomTool.exe");
    copyIn(BuiltFiles::testRunner(), kFolder + u"\\OrlavoUtil.exe");

    ce::Device device = openDevice();
    auto tool = ce::startProcess(device, kFolder + u"\\OrlavoCustomTool.exe", c.commandLine);
    ASSERT_TRUE(tool);
    ASSERT_EQ(tool->wait(60'000), ce::Process::WaitResult::Exited);
    EXPECT_EQ(tool->exitCode(), c.exitCode);

    // A start is waited for generously; that none happened is looked at after a short while.
    const auto starts = runnerStarts(
        kFolder, 1,
        c.startsRunner ? std::chrono::milliseconds(30'000) : std::chrono::milliseconds(500));
    if (c.startsRunner) {
        // The runner appends one line per start, so a single empty line means exactly one start
        // and no arguments.
        EXPECT_EQ(starts, std::vector<std::string>{""}) << "once, without arguments";
    } else {
        EXPECT_TRUE(starts.empty());
    }
}

// The action value is matched whole and without regard to case, quoted or not, and other switches
// around it do no harm. The switch itself must be an upper-case "/A" on its own: anything else
// gives 3, as an empty value does. An unknown action gives 2, and an empty command line gives 1.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, CustomToolTest,
    ::testing::Values(ToolCase{u"/A=\"Install\"", 0, true}, ToolCase{u"/A=install", 0, true},
                      ToolCase{u"/A=INSTALL /B=1", 0, true}, ToolCase{u"/X=1 /A=install", 0, true},
                      ToolCase{u"/A=\"uninstall\"", 0, false}, ToolCase{u"/A=Uninstall", 0, false},
                      ToolCase{u"/A=update", 2, false}, ToolCase{u"/A=installs", 2, false},
                      ToolCase{u"/A=", 3, false}, ToolCase{u"/A=\"\"", 3, false},
                      ToolCase{u"/XA=install", 3, false}, ToolCase{u"/a=install", 3, false},
                      ToolCase{u"", 1, false}));

// The runner's path is the tool's own folder with OrlavoUtil.exe in place of the tool's name. A
// bare file name with no folder gives no result.
TEST(CustomToolRunner, TheRunnerIsOrlavoUtilBesideTheTool) {
    EXPECT_EQ(customtool::runnerBeside(u"\\Program Files\\Demo\\DemoCustomTool.exe"),
              u"\\Program Files\\Demo\\OrlavoUtil.exe");
    EXPECT_FALSE(customtool::runnerBeside(u"tool.exe"));
}

}  // namespace
}  // namespace orlavo::test
