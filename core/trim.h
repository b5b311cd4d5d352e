// Blank trimming of user-entered texts.
#pragma once

#include <string>

namespace orlavo {

// Removes blanks (" " only; tabs and other white space stay) at both ends, in place.
void trim(std::u16string& text);

}  // namespace orlavo
