// The recipients of an SMS event and the number cleaning, on arbitrary UTF-16 text: the list as
// the editor stores it in `phone`, which a user types or picks from the contacts.
//
// The split must give one number per ";"-separated entry (nothing after a final ";"), each at
// most 63 characters and free of the punctuation that is removed, and the runner's fixed-size
// buffers must never be outgrown. The text is also read as entries to build a list the way the
// contact picker writes it ("\"Name\" <number>;"): every picked number must come out as typed,
// without its punctuation, and without the name.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "runner/actions.h"
#include "runner/orv_sms/recipients.h"

namespace {

using namespace orlavo::runner;

bool holdsAny(std::u16string_view text, std::u16string_view characters) {
    return text.find_first_of(characters) != std::u16string_view::npos;
}

void checkSplit(std::u16string_view list) {
    const std::vector<std::u16string> numbers = sms::splitRecipients(list);
    const std::u16string stripped = sms::stripNumberPunctuation(list);
    FUZZ_CHECK(!holdsAny(stripped, u"() -"));

    const auto separators = static_cast<std::size_t>(std::count(list.begin(), list.end(), u';'));
    const std::size_t pieces =
        stripped.empty() ? 0 : separators + (stripped.back() == u';' ? 0 : 1);
    FUZZ_CHECK(numbers.size() == pieces);
    // The count the runner sizes its recipient array by.
    FUZZ_CHECK(numbers.size() <= separators + (list.empty() ? 0 : 1));

    for (const auto& number : numbers) {
        FUZZ_CHECK(number.size() <= sms::kMaxNumberChars);
        FUZZ_CHECK(!holdsAny(number, u"() -;"));
        const std::u16string cleaned = cleanNumber(number);
        FUZZ_CHECK(!holdsAny(cleaned, u"() "));
        FUZZ_CHECK(cleaned.size() <= number.size());
    }
}

// Lines of the input in pairs, name and number, made fit for the picker's form: a name holds no
// quote, "<" or ";", a number no "<", ">" or ";".
void checkPickedContacts(std::u16string_view text) {
    std::vector<std::u16string> lines;
    for (std::size_t start = 0; start <= text.size();) {
        const auto end = std::min(text.find(u'\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::u16string list;
    std::vector<std::u16string> expected;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        std::u16string name = lines[i];
        std::u16string number = lines[i + 1];
        std::erase_if(name, [](char16_t c) { return c == u'"' || c == u'<' || c == u';'; });
        std::erase_if(number, [](char16_t c) { return c == u'<' || c == u'>' || c == u';'; });
        list += u"\"" + name + u"\" <" + number + u">;";
        expected.push_back(sms::stripNumberPunctuation(number).substr(0, sms::kMaxNumberChars));
    }
    FUZZ_CHECK(sms::splitRecipients(list) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = orlavo::fuzz::utf16Units({data, size});
    checkSplit(text);
    checkPickedContacts(text);
    return 0;
}
