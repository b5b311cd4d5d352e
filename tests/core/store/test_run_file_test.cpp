// The editor's test-run file: which "/F=" paths the runner accepts, and the file the editor writes
// read back the way the runner reads it.
#include "core/test_run_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/base/text.h"
#include "platform/files/device_files.h"
#include "tests/support/temp_device.h"

namespace orlavo {
namespace {

// Each case pairs a path with whether isEditorTestRunFile must accept it under the runner's folder
// that the parameterized test passes.
struct PathCase {
    std::u16string_view path;
    bool accepted;
};

// gtest calls PrintTo to show a parameter in failure messages; printing the path as UTF-8 names
// the failing case instead of dumping the struct's bytes.
void PrintTo(const PathCase& c, std::ostream* out) {
    *out << ce::toUtf8(c.path);
}

class TestRunFilePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(TestRunFilePathTest, OnlyOrvFilesInTheRunnersFolder) {
    EXPECT_EQ(isEditorTestRunFile(GetParam().path, u"\\Program Files\\Orlavo\\"),
              GetParam().accepted);
}

// Accepted paths sit directly in the runner's folder and start with "orv" in any letter case, even
// with nothing after it. Rejected ones have another prefix, another folder, a subfolder, a ".."
// step, a trailing backslash, no folder, or no text at all. Cases are named by index because the
// paths hold characters that gtest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(
    Paths, TestRunFilePathTest,
    ::testing::Values(PathCase{u"\\Program Files\\Orlavo\\orv1A2B.tmp", true},
                      PathCase{u"\\program files\\ORLAVO\\ORV1a2b.TMP", true},
                      PathCase{u"\\Program Files\\Orlavo\\orv", true},
                      PathCase{u"\\Program Files\\Orlavo\\storage.dat", false},
                      PathCase{u"\\Program Files\\Orlavo\\xorv1.tmp", false},
                      PathCase{u"\\My Documents\\orv1.tmp", false},
                      PathCase{u"\\Program Files\\Orlavo\\sub\\orv1.tmp", false},
                      PathCase{u"\\Program Files\\Orlavo\\..\\Orlavo\\orv1.tmp", false},
                      PathCase{u"\\Program Files\\Orlavo\\orv1.tmp\\", false},
                      PathCase{u"orv1.tmp", false}, PathCase{u"", false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// An empty folder argument accepts nothing, not even a path at the root.
TEST(TestRunFilePath, NothingIsAcceptedWithoutAFolder) {
    EXPECT_FALSE(isEditorTestRunFile(u"\\orv1.tmp", u""));
}

constexpr std::u16string_view kFolder = u"\\Program Files\\Orlavo\\";

class TestRunFileWriteTest : public ::testing::Test {
  protected:
    void SetUp() override { device.makeFolder("fs/Program Files/Orlavo"); }

    // Maps a device path such as "\Program Files\Orlavo\orv1.tmp" onto the fake device's files. It
    // drops the leading backslash, turns backslashes into slashes, and reads the file under
    // device.fs; a missing file reads as an empty string.
    std::string bytesOf(std::u16string_view path) const {
        std::string relative = ce::toUtf8(path.substr(1));
        std::replace(relative.begin(), relative.end(), '\\', '/');
        std::ifstream in(device.fs(relative).string(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    test::TempDevice device;
};

// Twenty creations in a row must give twenty distinct names, each accepted by isEditorTestRunFile
// and each an empty file.
TEST_F(TestRunFileWriteTest, CreatedFilesAreNewEmptyOrvFilesInTheFolder) {
    std::set<std::u16string> paths;
    for (int i = 0; i < 20; ++i) {
        auto path = createTestRunFile(device.root(), kFolder);
        ASSERT_TRUE(path.ok()) << path.error().message();
        EXPECT_TRUE(isEditorTestRunFile(*path, kFolder)) << ce::toUtf8(*path);
        EXPECT_TRUE(bytesOf(*path).empty());
        paths.insert(*path);
    }
    EXPECT_EQ(paths.size(), 20u);  // never a name that was already taken
}

TEST_F(TestRunFileWriteTest, NoFileWithoutTheFolder) {
    EXPECT_FALSE(createTestRunFile(device.root(), u"\\Missing\\").ok());
}

// The writer puts 16 zero bytes before the record, and readTestRunFile must give them back as a
// default SystemTime followed by exactly that one event.
TEST_F(TestRunFileWriteTest, ZeroTimeThenTheRecordReadsBackAsTheRunnerReadsIt) {
    auto path = createTestRunFile(device.root(), kFolder);
    ASSERT_TRUE(path.ok());
    ORVItem event;
    event.uid = 7;
    event.actionType = RUN_PROGRAM;
    event.program = u"\\Windows\\calc.exe";
    event.parameters = u"";
    event.skipNext = 1;
    ASSERT_TRUE(writeTestRunFile(device.root(), *path, event).ok());

    const std::string bytes = bytesOf(*path);
    // More than 16 bytes means the record follows the zeroed time instead of replacing it.
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(bytes.substr(0, 16), std::string(16, '\0'));

    auto read = readTestRunFile(device.root(), *path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->eventTime, ce::SystemTime{});
    ASSERT_EQ(read->events.size(), 1u);
    EXPECT_EQ(read->events[0].uid, 7u);
    EXPECT_EQ(read->events[0].program, event.program);
    EXPECT_EQ(read->events[0].parameters, event.parameters);
    EXPECT_EQ(read->events[0].skipNext, 1);
}

}  // namespace
}  // namespace orlavo
