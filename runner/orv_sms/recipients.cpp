/*
 * Turns a SEND_SMS recipients list into numbers. "(", ")", blanks and "-" are removed from the
 * whole list first. Each ";" piece is then reduced to its part inside angle brackets and cut to
 * kMaxNumberChars.
 */
#include "runner/orv_sms/recipients.h"

namespace orlavo::runner::sms {

std::u16string stripNumberPunctuation(std::u16string_view text) {
    std::u16string out;
    for (const char16_t c : text) {
        if (c != u'(' && c != u')' && c != u' ' && c != u'-') out += c;
    }
    return out;
}

std::vector<std::u16string> splitRecipients(std::u16string_view list) {
    const std::u16string text = stripNumberPunctuation(list);
    std::vector<std::u16string> numbers;
    std::size_t start = 0;
    while (start < text.size()) {
        // Blanks are gone already; ";" is the only separator left.
        std::size_t end = text.find(u';', start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string_view piece(text.data() + start, end - start);
        // For example, "\"Ann\" <+1 555>" is stripped to "\"Ann\"<+1555>" and yields "+1555";
        // without a ">", the rest of the piece is kept.
        if (const auto open = piece.find(u'<'); open != std::u16string_view::npos) {
            piece.remove_prefix(open + 1);
            piece = piece.substr(0, piece.find(u'>'));
        }
        numbers.emplace_back(piece.substr(0, kMaxNumberChars));
        // A trailing ";" moves start to the end of the text, so the loop stops without adding an
        // empty entry.
        start = end + 1;
    }
    return numbers;
}

}  // namespace orlavo::runner::sms
