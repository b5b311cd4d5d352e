/*
 * Strips spaces from both ends in place; text of only spaces becomes empty.
 */
#include "core/trim.h"

namespace orlavo {

void trim(std::u16string& text) {
    const auto last = text.find_last_not_of(u' ');
    if (last == std::u16string::npos) {
        text.clear();
        return;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(u' '));
}

}  // namespace orlavo
