/*
 * Implements the placeholder formatter. formatText walks the format one character at a time and
 * copies everything except the three directives it knows. Each "%s" or "%d" is handed to the next
 * FormatArg, whose appendTo writes the string view or the integer it holds.
 */
#include "core/text_format.h"

#include <string>

namespace orlavo {
namespace {

template <typename Int>
void appendDecimal(std::u16string& out, Int number) {
    // Digits are ASCII, so the narrow conversion carries over character by character.
    for (const char c : std::to_string(number)) out += static_cast<char16_t>(c);
}

}  // namespace

void FormatArg::appendTo(std::u16string& out) const {
    if (const auto* text = std::get_if<std::u16string_view>(&value_)) {
        out += *text;
    } else if (const auto* number = std::get_if<std::int64_t>(&value_)) {
        appendDecimal(out, *number);
    } else {
        appendDecimal(out, std::get<std::uint64_t>(value_));
    }
}

std::u16string formatText(std::u16string_view format, std::initializer_list<FormatArg> args) {
    std::u16string out;
    out.reserve(format.size());
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        const char16_t directive = i + 1 < format.size() ? format[i + 1] : u'\0';
        if (c != u'%' || (directive != u's' && directive != u'd' && directive != u'%')) {
            out += c;
            continue;
        }
        // Skips the directive letter so the next pass does not copy it, e.g. "a%%b" yields "a%b".
        ++i;
        if (directive == u'%') {
            out += u'%';
        } else if (next != args.end()) {
            next->appendTo(out);
            ++next;
        }
    }
    return out;
}

}  // namespace orlavo
