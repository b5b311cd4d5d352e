// The two short texts that describe an event in a row of the editor's list, and anywhere else the
// same words are wanted: the action summary (what is done) and the occurrence summary (when it is
// next done and how it recurs). Both are built from language texts by key; a key the language
// file lacks shows as "<undefined>".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/date_time_text.h"
#include "core/locale_formats.h"
#include "core/orv_item.h"
#include "core/string_table.h"
#include "platform/base/time.h"

namespace orlavo {

// The names of the repetitions "every n days" (n = 1..31) and "every n weeks" (n = 1..10): the
// first entries of the texts "DLG_REPEAT_DAYS" and "DLG_REPEAT_WEEKS", separated by ",". An
// entry holds at most 259 characters (a longer one is cut); entries missing at the end are empty.
class RepeatNames {
  public:
    static constexpr std::size_t kMaxEntryChars = 259;

    explicit RepeatNames(const StringTable& texts);

    // Empty for n outside its range.
    const std::u16string& everyDays(std::uint32_t n) const;
    const std::u16string& everyWeeks(std::uint32_t n) const;

  private:
    std::array<std::u16string, 31> days_;
    std::array<std::u16string, 10> weeks_;
};

// The first N entries of a ","-separated text, as the repeat-name tables read them.
template <std::size_t N>
std::array<std::u16string, N> splitEntries(std::u16string_view text);

// What the summaries need besides the event: the language texts, the phone flag, the locale's
// derived formats and words, and the repeat names (built from the same texts).
struct SummaryContext {
    explicit SummaryContext(const StringTable& languageTexts)
        : texts(languageTexts), repeatNames(languageTexts) {}

    const StringTable& texts;
    bool phone = true;
    LocaleFormats formats;
    CalendarWords words;
    RepeatNames repeatNames;
};

std::u16string actionSummary(const ORVItem& event, const SummaryContext& context);

// `next` is the engine's next occurrence of the event; 0 gives "---".
std::u16string occurrenceSummary(const ORVItem& event, ce::FileTime next,
                                 const SummaryContext& context);

}  // namespace orlavo
