// The recipients list of a SEND_SMS event: entries separated by ";", each a typed number or a
// picked contact ("\"Name\" <number>").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orlavo::runner::sms {

// Longest number kept, in characters; longer ones are cut.
inline constexpr std::size_t kMaxNumberChars = 63;

// The numbers of the list, in order: "(", ")", blanks and "-" removed from the whole list, the
// list cut at ";" (two separators in a row give an empty number, nothing follows the last one),
// and of an entry with "<" only what lies between the first "<" and the next ">" (or the end).
std::vector<std::u16string> splitRecipients(std::u16string_view list);

// Removes every "(", ")", blank and "-".
std::u16string stripNumberPunctuation(std::u16string_view text);

}  // namespace orlavo::runner::sms
