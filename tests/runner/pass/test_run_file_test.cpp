// Which "/F=" paths the runner treats as the editor's test-run file.
#include "runner/test_run_file.h"

#include <gtest/gtest.h>

#include "platform/base/text.h"

namespace orlavo::runner {
namespace {

// One candidate "/F=" path and whether it must count as the editor's test-run file.
struct PathCase {
    std::u16string_view path;
    bool accepted;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << ce::toUtf8(c.path);
}

class TestRunFilePathTest : public ::testing::TestWithParam<PathCase> {};

// The runner's folder is given with its trailing backslash; the cases accept a file directly in it
// whose name starts with "orv" in any case ("orv" alone too), matching the folder
// case-insensitively, and reject other names, subfolders, "..", a trailing backslash, a relative
// path and an empty path.
TEST_P(TestRunFilePathTest, OnlyOrvFilesInTheRunnersFolder) {
    EXPECT_EQ(isEditorTestRunFile(GetParam().path, u"\\Program Files\\Orlavo\\"),
              GetParam().accepted);
}

// Named by index, since the paths hold characters unfit for test names.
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

// With an empty folder even a root-level "orv" file is rejected.
TEST(TestRunFilePath, NothingIsAcceptedWithoutAFolder) {
    EXPECT_FALSE(isEditorTestRunFile(u"\\orv1.tmp", u""));
}

}  // namespace
}  // namespace orlavo::runner
