// What the widget tests share: a language file of the test's own and an editor context on a
// throw-away device.
#pragma once

#include <string>
#include <string_view>

#include "core/string_table.h"
#include "editor/window/editor_context.h"
#include "tests/support/temp_device.h"

namespace orlavo::editor::test {

// A language file's bytes (UTF-16LE after a byte-order mark) from its text.
std::string languageFile(std::u16string_view text);

// Every key the widget tests look at, in English.
extern const std::u16string_view kEnglishTexts;

StringTable englishTable();

// A device as `cedevice create` makes one, with its clock stopped at `now`, and a context for it
// on a screen of the given size.
struct WindowFixture {
    explicit WindowFixture(int width = 240, int height = 320);

    orlavo::test::TempDevice device{orlavo::test::CreatedBy{CEDEVICE}};
    StringTable texts = englishTable();
    EditorContext context{device.device(), texts};
};

}  // namespace orlavo::editor::test
