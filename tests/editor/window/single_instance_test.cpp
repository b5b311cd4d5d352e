// A second start of Orlavo.exe on a device where one runs: it asks the first to come to the
// front and ends with 0, before it would load the engine.
#include "platform/ui/single_instance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runner_device.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_device.h"
#include "window_test_support.h"

namespace orlavo::editor {
namespace {

TEST(SecondStart, BringsTheFirstToTheFrontWithoutLoadingTheEngine) {
    orlavo::test::RunnerDevice device(orlavo::test::Product::kInstalledPackage);
    {
        std::ofstream file(device.host(u"\\Program Files\\Orlavo\\local.dat"), std::ios::binary);
        const std::string bytes = test::languageFile(test::kEnglishTexts);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string editor = device.host(u"\\Program Files\\Orlavo\\Orlavo.exe").string();
    const std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen"};
    orlavo::test::TempFolder scratch;

    orlavo::test::RunningProgram first({editor}, scratch.path(), environment);
    ceui::SingleInstance probe(device.root(), u"Orlavo");
    ASSERT_TRUE(
        orlavo::test::eventually([&] { return std::filesystem::exists(probe.socketPath()); }));

    // Without the engine a start that got past the single instance would stop at its message.
    const auto engine = device.host(u"\\Program Files\\Orlavo\\Orlavo.dll");
    std::filesystem::rename(engine, engine.string() + ".away");
    orlavo::test::TempFolder secondScratch;
    orlavo::test::RunningProgram second({editor}, secondScratch.path(), environment);
    EXPECT_TRUE(orlavo::test::eventually([&] { return !second.running(); }));
    second.kill();  // one that got stuck at a message box ends here
    EXPECT_EQ(second.wait().exitCode, 0);
    EXPECT_TRUE(first.running());
    first.kill();
}

}  // namespace
}  // namespace orlavo::editor
