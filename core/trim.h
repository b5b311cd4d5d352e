// Blank trimming of user-entered texts.
#pragma once

#include <string>

#include "platform/base/text.h"

namespace orlavo {

// Removes blanks (" " only; tabs and other white space stay) at both ends, in place.
inline void trim(std::u16string& text) {
    ce::trimBlanks(text);
}

}  // namespace orlavo
