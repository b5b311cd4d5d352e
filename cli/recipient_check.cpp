/*
 * Turns the phone field of an SMS event into one warning line for each recipient that is not a
 * phone number. It splits the field with the runner's own function. Events of any other action get
 * no warnings.
 */
#include "cli/recipient_check.h"

#include <algorithm>

#include "platform/base/text.h"
#include "runner/orv_sms/recipients.h"

namespace orlavo::cli {

namespace {

// Drops one optional leading '+' and then needs at least one character, all ASCII digits. "+4412"
// passes; "+", "" and "12-34" fail.
bool isPhoneNumber(std::u16string_view number) {
    if (number.starts_with(u'+')) number.remove_prefix(1);
    return !number.empty() && std::all_of(number.begin(), number.end(),
                                          [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

std::vector<std::string> recipientWarnings(const ORVItem& event) {
    std::vector<std::string> warnings;
    if (event.actionType != SEND_SMS) return warnings;
    // The runner's own reading of the list: both of its ways of sending go through it.
    const auto numbers = runner::sms::splitRecipients(event.phone.value_or(u""));
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (isPhoneNumber(numbers[i])) continue;
        // Recipients are numbered from 1. An empty entry gets its own wording, because quoting an
        // empty string would show nothing.
        warnings.push_back("SMS recipient " + std::to_string(i + 1) + " is not a phone number: " +
                           (numbers[i].empty()
                                ? std::string("it is empty")
                                : "the runner would send to \"" + ce::toUtf8(numbers[i]) + "\"") +
                           " (a number is digits with an optional leading +)");
    }
    return warnings;
}

}  // namespace orlavo::cli
