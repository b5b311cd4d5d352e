// The locale whose month and day names and AM/PM designators the schedule page's pickers show:
// the device's language, as the device's locale names it in English ("German"), and of that
// language's countries the first whose designators are the device's own.
#pragma once

#include <QLocale>
#include <string_view>

namespace orlavo::editor {

// An unknown language gives the "C" locale's English names.
QLocale pickerLocale(std::u16string_view languageName, std::u16string_view am,
                     std::u16string_view pm);

}  // namespace orlavo::editor
