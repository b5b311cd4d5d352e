// The runner's command line on arbitrary UTF-16 text: the value lookup of every key the product's
// programs use, then what the runner makes of "/ID=" and "/T=".
//
// The lookup is checked against a plain reading of its rule (a key counts at the start or after a
// blank; a quoted value ends at the next quote, another at the next blank; the count is cut to the
// capacity). The decimal reader is checked against the C library's own conversion, which it
// stands in for, and the time of "/T=" must come back from its calendar form to the millisecond.
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "core/command_line.h"
#include "core/decimal_number.h"
#include "fuzz_support.h"
#include "platform/base/time.h"

namespace {

using namespace orlavo;

// Where the key counts first, by the rule's own words; npos when nowhere.
std::size_t keyPosition(std::u16string_view line, std::u16string_view key) {
    for (std::size_t i = 0; i + key.size() <= line.size(); ++i) {
        if (line.substr(i, key.size()) == key && (i == 0 || line[i - 1] == u' ')) return i;
    }
    return std::u16string_view::npos;
}

void checkLookup(std::u16string_view line, std::u16string_view key, std::size_t capacity) {
    const auto found = findCommandLineValue(line, key, capacity);
    const std::size_t at = keyPosition(line, key);
    FUZZ_CHECK(found.has_value() == (at != std::u16string_view::npos));
    if (!found) return;

    std::u16string_view rest = line.substr(at + key.size());
    const bool quoted = !rest.empty() && rest.front() == u'"';
    if (quoted) rest.remove_prefix(1);
    const auto end = rest.find(quoted ? u'"' : u' ');
    const std::u16string_view whole = rest.substr(0, end);

    FUZZ_CHECK(found->count == std::min(whole.size() + 1, capacity));
    FUZZ_CHECK(found->value == whole.substr(0, found->count == 0 ? 0 : found->count - 1));
}

// The text as the C library sees it: every character outside ASCII becomes one that ends a number.
std::string narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += (c != 0 && c < 0x80) ? static_cast<char>(c) : 'x';
    return out;
}

void checkDecimal(std::u16string_view text) {
    const std::string narrowText = narrow(text);
    errno = 0;
    const long long expected = std::strtoll(narrowText.c_str(), nullptr, 10);
    FUZZ_CHECK(parseDecimalInt64(text) == expected);
    const long long clamped = std::clamp<long long>(expected, INT32_MIN, INT32_MAX);
    FUZZ_CHECK(parseDecimalLong(text) == clamped);
}

void checkRunnerValues(std::u16string_view line) {
    if (const auto ids = findCommandLineValue(line, u"/ID=", kCommandLineValueCapacity)) {
        const auto list = parseIdentifierList(ids->value);
        const std::size_t pieces =
            ids->value.empty() ? 0 : std::count(ids->value.begin(), ids->value.end(), u',') + 1;
        FUZZ_CHECK(list.size() == std::min(pieces, kMaxDueIdentifiers));
    }
    if (const auto time = findCommandLineValue(line, u"/T=", kCommandLineValueCapacity)) {
        checkDecimal(time->value);
        const auto ticks = static_cast<ce::FileTime>(parseDecimalInt64(time->value));
        const ce::SystemTime calendar = ce::fileTimeToSystemTime(ticks);
        const auto back = ce::systemTimeToFileTime(calendar);
        // Every time up to the platform's last year comes back to the millisecond.
        if (ticks < ce::kTicksPerDay * 10'000'000ULL) {
            FUZZ_CHECK(back.has_value() && *back == ticks - ticks % 10'000);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string line = fuzz::utf16Units({data, size});
    static constexpr std::array<std::u16string_view, 5> kKeys{u"/T=", u"/ID=", u"/F=", u"/TEST=",
                                                              u"/A="};
    for (const auto key : kKeys) {
        for (const std::size_t capacity :
             {std::size_t{0}, std::size_t{1}, std::size_t{2}, kCommandLineValueCapacity}) {
            checkLookup(line, key, capacity);
        }
    }
    checkDecimal(line);
    checkRunnerValues(line);
    return 0;
}
