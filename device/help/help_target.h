// What the help viewer is asked to show: its command line is a device path of a help file,
// optionally followed by "#" and an anchor ("\windows\Orlavo.htm#_Schedule"); a bare file name
// lies in "\Windows", where the help files of the device's programs are kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orlavo::device {

struct HelpTarget {
    std::u16string devicePath;  // the help file
    std::u16string anchor;      // without "#"; empty for the file's top
};

// Blanks around the line and one pair of quotes around the path are dropped. The anchor starts at
// the first "#" after the last "\". nullopt for an empty line or a path with folders that is not
// absolute.
std::optional<HelpTarget> parseHelpCommandLine(std::u16string_view line);

}  // namespace orlavo::device
