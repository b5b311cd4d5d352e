// The start-up shortcut's text "%d#\"%s\"": what the boot accepts and what it skips.
#include "device/service/startup_shortcut.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/text.h"

namespace orlavo::device {
namespace {

// One row of the table: `name` becomes the test's suffix through the name generator at the
// instantiation, so each name has to be unique and usable in a test name.
struct ShortcutCase {
    std::string name;
    std::string text;
    std::optional<std::string> target;  // nullopt: malformed, skipped
};

// Google Test calls this to show a parameter in its messages; printing only the name keeps the raw
// texts out of the output, since some of them hold control characters, a NUL or bytes that are not
// UTF-8.
void PrintTo(const ShortcutCase& c, std::ostream* out) {
    *out << c.name;
}

class StartupShortcutTest : public ::testing::TestWithParam<ShortcutCase> {};

// Each row either expects a parse to exactly its target or expects the text to be rejected; there
// is no partial result to check.
TEST_P(StartupShortcutTest, Parses) {
    const auto target = parseStartupShortcut(GetParam().text);
    if (GetParam().target) {
        ASSERT_TRUE(target) << GetParam().text;
        // The parsed target is converted back to UTF-8 for the comparison, so the NonAscii row
        // checks that two-byte characters come through whole.
        EXPECT_EQ(ce::toUtf8(*target), *GetParam().target);
    } else {
        EXPECT_FALSE(target) << GetParam().text;
    }
}

// A shortcut as the setup library writes it: a 48-character path counts 50 with its quotes.
const std::string kShared = "\\Program Files\\Mirelant\\Shared2\\QuillonCheck.exe";

// The count is the number of characters from the opening quote to the closing one, both included.
// For example, "\x.exe" is 6 characters, so 8. In NonAscii, "\été.exe" is 8 characters but 10
// bytes, and the accepted count 10 is the characters plus the quotes, not the bytes. The count
// must match exactly (49 and 51 fail). Four digits pass but five do not. Only a line end may
// follow the closing quote. The target must start with a backslash.
INSTANTIATE_TEST_SUITE_P(
    Texts, StartupShortcutTest,
    ::testing::Values(
        ShortcutCase{"Shared", "50#\"" + kShared + "\"", kShared},
        ShortcutCase{"SharedCrLf", "50#\"" + kShared + "\"\r\n", kShared},
        ShortcutCase{"SharedLf", "50#\"" + kShared + "\"\n", kShared},
        ShortcutCase{"Short", "8#\"\\x.exe\"", "\\x.exe"},
        ShortcutCase{"NonAscii", "10#\"\\\xC3\xA9t\xC3\xA9.exe\"", "\\\xC3\xA9t\xC3\xA9.exe"},
        ShortcutCase{"LeadingZeros", "0050#\"" + kShared + "\"", kShared},
        ShortcutCase{"CountTooSmall", "49#\"" + kShared + "\"", std::nullopt},
        ShortcutCase{"CountTooLarge", "51#\"" + kShared + "\"", std::nullopt},
        ShortcutCase{"NoCount", "#\"" + kShared + "\"", std::nullopt},
        ShortcutCase{"PlusSign", "+8#\"\\x.exe\"", std::nullopt},
        ShortcutCase{"MinusSign", "-8#\"\\x.exe\"", std::nullopt},
        ShortcutCase{"FiveDigits", "00008#\"\\x.exe\"", std::nullopt},
        ShortcutCase{"NoHash", "50\"" + kShared + "\"", std::nullopt},
        ShortcutCase{"NoQuotes", "48#" + kShared, std::nullopt},
        ShortcutCase{"TrailingBlank", "9#\"\\x.exe\" ", std::nullopt},
        ShortcutCase{"TrailingArguments", "11#\"\\x.exe\" -a", std::nullopt},
        ShortcutCase{"InnerQuote", "9#\"\\x\".exe\"", std::nullopt},
        ShortcutCase{"Relative", "7#\"x.exe\"", std::nullopt},
        ShortcutCase{"EmptyTarget", "2#\"\"", std::nullopt},
        ShortcutCase{"ControlCharacter", "9#\"\\x\n.exe\"", std::nullopt},
        ShortcutCase{"NotUtf8", "8#\"\\\xFF.exe\"", std::nullopt},
        ShortcutCase{"Empty", "", std::nullopt},
        ShortcutCase{"TrailingNul", std::string("9#\"\\x.exe\"\0", 11), std::nullopt}),
    [](const ::testing::TestParamInfo<ShortcutCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orlavo::device
