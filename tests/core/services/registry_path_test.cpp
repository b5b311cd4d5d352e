/*
 * Checks parseRegistryPath, which splits a full registry path into its root, the key path and the
 * value name. The root must be spelled out in capitals and followed by a backslash. The value name
 * is the text after the last backslash, and the key path is what lies between the root and the
 * value. Lower-case or mixed-case roots, abbreviations, forward slashes, a leading backslash and
 * an empty string yield no result.
 */
#include "core/registry_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/text.h"

namespace orlavo {
namespace {

// One row: the input path and the parts expected, or nullopt when parsing must fail.
struct PathCase {
    std::u16string path;
    std::optional<RegistryPath> expected;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << ce::toUtf8(c.path);
}

class RegistryPaths : public ::testing::TestWithParam<PathCase> {};

// Presence is asserted first so the field comparisons run only on a parsed result.
TEST_P(RegistryPaths, Parses) {
    const PathCase& c = GetParam();
    const auto parsed = parseRegistryPath(c.path);
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (!parsed) return;
    EXPECT_EQ(parsed->root, c.expected->root);
    EXPECT_EQ(ce::toUtf8(parsed->keyPath), ce::toUtf8(c.expected->keyPath));
    EXPECT_EQ(ce::toUtf8(parsed->valueName), ce::toUtf8(c.expected->valueName));
}

using R = RegistryRoot;

// A root followed only by a backslash gives an empty key path and an empty value name.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryPaths,
    ::testing::Values(
        PathCase{u"HKEY_CURRENT_USER\\Software\\Mirelant\\Orlavo\\SMS Method",
                 RegistryPath{R::CurrentUser, u"Software\\Mirelant\\Orlavo", u"SMS Method"}},
        PathCase{u"HKEY_LOCAL_MACHINE\\System\\State\\Phone\\Status",
                 RegistryPath{R::LocalMachine, u"System\\State\\Phone", u"Status"}},
        PathCase{u"HKEY_CLASSES_ROOT\\.wav\\Content Type",
                 RegistryPath{R::ClassesRoot, u".wav", u"Content Type"}},
        PathCase{u"HKEY_USERS\\Default\\Value", RegistryPath{R::Users, u"Default", u"Value"}},
        // Short form: the value lives directly under the root.
        PathCase{u"HKEY_CURRENT_USER\\Value", RegistryPath{R::CurrentUser, u"", u"Value"}},
        PathCase{u"HKEY_CURRENT_USER\\", RegistryPath{R::CurrentUser, u"", u""}},
        // A trailing "\" names the key's default value.
        PathCase{u"HKEY_CURRENT_USER\\Software\\Orlavo\\",
                 RegistryPath{R::CurrentUser, u"Software\\Orlavo", u""}},
        PathCase{u"hkey_current_user\\Software\\Value", std::nullopt},
        PathCase{u"HKEY_Current_User\\Software\\Value", std::nullopt},
        PathCase{u"HKCU\\Software\\Value", std::nullopt},
        PathCase{u"HKEY_CURRENT_USER", std::nullopt},
        PathCase{u"\\Software\\Mirelant\\Quillon2\\Orlavo", std::nullopt},
        PathCase{u"HKEY_CURRENT_USER/Software/Value", std::nullopt}, PathCase{u"", std::nullopt}));

// The whole path, prefix included, may hold kMaxRegistryPathChars characters. Here the value name
// fills what the prefix leaves, and one more character makes the parse fail.
TEST(RegistryPath, LongestPathFitsLongerIsRefused) {
    const std::u16string prefix = u"HKEY_CURRENT_USER\\Software\\";
    const std::u16string longest =
        prefix + std::u16string(kMaxRegistryPathChars - prefix.size(), u'v');
    const auto parsed = parseRegistryPath(longest);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->valueName.size(), kMaxRegistryPathChars - prefix.size());
    EXPECT_FALSE(parseRegistryPath(longest + u'v').has_value());
}

}  // namespace
}  // namespace orlavo
