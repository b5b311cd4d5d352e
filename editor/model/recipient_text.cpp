/*
 * Builds the texts the contact chooser writes into the recipient and call-forwarding fields, all
 * from one decorated form. `addRecipient` appends that form to the existing list and refuses the
 * result when it exceeds `kRecipientCapacity`; `forwardEntry` falls back to the bare number when
 * the decorated form is longer than `kForwardNumberChars`.
 */
#include "editor/model/recipient_text.h"

#include "core/trim.h"

namespace orlavo::editor {

std::u16string decoratedEntry(std::u16string_view name, std::u16string_view number) {
    std::u16string entry;
    // Five extra characters: two quotation marks, the blank and the two angle brackets.
    entry.reserve(name.size() + number.size() + 5);
    entry += u'"';
    entry += name;
    entry += u"\" <";
    entry += number;
    entry += u'>';
    return entry;
}

std::optional<std::u16string> addRecipient(std::u16string_view field, std::u16string_view name,
                                           std::u16string_view number) {
    // Cutting the old field to the capacity first keeps the copy bounded; the size check after
    // appending decides the outcome.
    std::u16string list(field.substr(0, kRecipientCapacity));
    trim(list);
    if (!list.empty() && list.back() != u';') {
        list += u';';
    }
    list += decoratedEntry(name, number);
    if (list.size() > kRecipientCapacity) {
        return std::nullopt;
    }
    return list;
}

std::u16string forwardEntry(std::u16string_view name, std::u16string_view number) {
    std::u16string entry = decoratedEntry(name, number);
    if (entry.size() > kForwardNumberChars) {
        return std::u16string(number);
    }
    return entry;
}

}  // namespace orlavo::editor
