// The platform's special folders, as device paths without a trailing "\".
#pragma once

#include <string_view>

namespace ce {

inline constexpr std::u16string_view kProgramFilesFolder = u"\\Program Files";
// Every file in it is opened once at each boot (shortcuts start their target).
inline constexpr std::u16string_view kStartUpFolder = u"\\Windows\\StartUp";

}  // namespace ce
