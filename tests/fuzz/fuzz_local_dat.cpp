// The language file reader on arbitrary bytes, for a device in English, one in German, and one
// whose language the platform could not tell. Besides not crashing, the table must keep the
// file's rules: keys never hold the ", " that ends them, a trimmed entry line always leaves a
// value, and a lookup finds the first entry of a key.
#include <array>
#include <optional>
#include <string>

#include "core/string_table.h"
#include "fuzz_support.h"
#include "platform/base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orlavo::StringTable;
    const std::string_view file = orlavo::fuzz::asChars({data, size});
    const std::array<std::optional<std::u16string>, 3> languages{
        std::nullopt, std::u16string(u"English"), std::u16string(u"German")};

    for (const auto& language : languages) {
        StringTable table;
        FUZZ_CHECK(table.loadFromBytes(file, language));
        // The first character is the byte-order mark and every entry needs ", " and a value.
        FUZZ_CHECK(table.entries().size() <= (size / 2) / 4);

        const auto& entries = table.entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& entry = entries[i];
            FUZZ_CHECK(entry.key.find(u", ") == std::u16string::npos);
            FUZZ_CHECK(entry.key.find(u'\n') == std::u16string::npos);
            FUZZ_CHECK(!entry.value.empty());
            // The first entry of a key wins, whatever the case of either.
            const std::u16string& found = table.lookup(ce::toUpper(entry.key));
            bool earlier = false;
            for (std::size_t j = 0; j <= i && !earlier; ++j) earlier = &entries[j].value == &found;
            FUZZ_CHECK(earlier);
        }
        FUZZ_CHECK(!table.helpFileName().empty());
    }
    return 0;
}
