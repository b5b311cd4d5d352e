// The texts the contact chooser puts into the recipient and call-forwarding fields.
//
// A recipient list is entries separated by ";" with no blank; an entry is a bare number or a
// decorated entry: the name in double quotation marks, one blank, the number in angle brackets.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orlavo::editor {

// What the recipient field of an SMS holds at most.
inline constexpr std::size_t kRecipientCapacity = 4095;
// What a call-forwarding number holds when stored.
inline constexpr std::size_t kForwardNumberChars = 47;

// "name" <number>
std::u16string decoratedEntry(std::u16string_view name, std::u16string_view number);

// The recipient field after adding the chosen contact: the old list with blanks trimmed at both
// ends, one ";" unless it already ends in one, then the decorated entry. Nothing (the addition
// refused, the field kept) when the result would not fit the capacity: a cut entry would be a
// wrong number.
std::optional<std::u16string> addRecipient(std::u16string_view field, std::u16string_view name,
                                           std::u16string_view number);

// The call-forwarding field for the chosen contact: the decorated entry while it fits what is
// stored of the number, else the bare number, so that the stored number always stays usable.
std::u16string forwardEntry(std::u16string_view name, std::u16string_view number);

}  // namespace orlavo::editor
