/*
 * Builds the readable event table. EventRows collects one row of six cells per event and renders
 * it through TextTable with bold headings and a coloured state. The what and when cells come from
 * SummaryWords, the editor's own summaries loaded from the device's registry and language file.
 * They fall back to the plain English of event_words when there is no device or no language file.
 * Rows are added with add or addUnreadable, which both go through addRow, and render can then be
 * called any number of times.
 */
#include "cli/event_rows.h"

#include "cli/event_words.h"
#include "cli/text_table.h"
#include "cli/time_text.h"
#include "core/byte_io.h"
#include "core/event_summary.h"
#include "core/language_load.h"
#include "core/locale_formats.h"
#include "engine/next_event_query.h"
#include "engine/occurrence_rules.h"
#include "platform/base/text.h"
#include "platform/store/locale.h"

namespace orlavo::cli {

class SummaryWords {
  public:
    // nullptr when the device has no language file for Orlavo.
    static std::unique_ptr<SummaryWords> load(ce::Device& device) {
        auto registry = device.registry();
        // Without a registry there are no summaries, and the caller falls back to plain English.
        if (!registry) return nullptr;
        auto words = std::unique_ptr<SummaryWords>(new SummaryWords());
        // A language table that does not load also gives nullptr, so a half-built object is never
        // returned.
        if (!loadLanguageTable(words->texts_, device.root(), **registry,
                               std::u16string(kProductFolder) + u"\\")) {
            return nullptr;
        }
        // context_ is built only after texts_ is loaded; texts_ is declared before context_, so it
        // is destroyed after it.
        words->context_ = std::make_unique<SummaryContext>(words->texts_);
        SummaryContext& context = *words->context_;
        context.phone = ce::phonePresent(**registry);
        // A missing date or time format reaches deriveLocaleFormats as an empty string.
        context.formats = deriveLocaleFormats(ce::localeShortDate(**registry).value_or(u""),
                                              ce::localeTimeFormat(**registry).value_or(u""));
        // The AM and PM words are replaced only when the registry has them; otherwise the context
        // keeps its own.
        if (auto am = ce::localeAmDesignator(**registry)) context.words.am = *am;
        if (auto pm = ce::localePmDesignator(**registry)) context.words.pm = *pm;
        return words;
    }

    std::string what(const ORVItem& event) const {
        return ce::toUtf8(actionSummary(event, *context_));
    }
    std::string when(const ORVItem& event, ce::FileTime next) const {
        return ce::toUtf8(occurrenceSummary(event, next, *context_));
    }

  private:
    SummaryWords() = default;
    StringTable texts_;
    std::unique_ptr<SummaryContext> context_;
};

namespace {

// The indices of WHAT and WHEN among the six cells that addRow fills: UID, STATE, NEXT, LEFT,
// WHAT, WHEN.
constexpr std::size_t kWhatColumn = 4;
constexpr std::size_t kWhenColumn = 5;

// Matching on the start of the word lets a ", snoozed" suffix keep the colour. "on" and "on,
// snoozed" are green and "skip next…" is yellow; "off" and "past" are dim, since "off" does not
// start with "on".
std::string_view stateColour(const std::string& state) {
    if (state.starts_with("on")) return kGreen;
    if (state.starts_with("skip")) return kYellow;
    return kDim;
}

}  // namespace

std::string stateWord(const StorageItem& event, ce::FileTime now) {
    std::string word;
    // The checks run in order, so a disabled event is "off" whatever else holds. "past" needs a
    // single event with no pending repetition whose time is at or before now.
    if (event.enabled == 0) {
        word = "off";
    } else if (isSingleOccurrence(event.occurrenceType) && event.snoozeCount == 0 &&
               event.eventTime <= now) {
        word = "past";
    } else if (event.skipNext != 0) {
        word = "skip next";
    } else {
        word = "on";
    }
    // The suffix goes on any word, so a disabled snoozed event reads "off, snoozed".
    if (event.snoozeCount != 0) word += ", snoozed";
    return word;
}

// Single events and events with a pending repetition never count, since their next time does not
// come from the rule alone.
bool ruleHasNoOccurrence(const StorageItem& event, ce::FileTime now) {
    return !isSingleOccurrence(event.occurrenceType) && event.snoozeCount == 0 &&
           occurrenceCandidate(event, now) == ce::kNoTime;
}

// Writes the engine record and reads it back as the editor's item; a failure on either side gives
// nullopt.
std::optional<ORVItem> editorView(const EngineItem& event) {
    MemoryWriter out;
    if (!event.write(out)) return std::nullopt;
    const auto bytes = out.take();
    MemoryReader in(bytes);
    ORVItem decoded;
    if (!decoded.read(in)) return std::nullopt;
    return decoded;
}

// A null device, or one whose summaries do not load, leaves summaries_ null and every row in plain
// English.
EventRows::EventRows(ce::Device* device, ce::FileTime now, bool wide)
    : summaries_(device != nullptr ? SummaryWords::load(*device) : nullptr),
      now_(now),
      wide_(wide) {}

EventRows::~EventRows() = default;

std::string EventRows::what(const ORVItem& event) const {
    std::string words = summaries_ ? summaries_->what(event) : actionWords(event);
    // Only a non-empty SMS text is appended, and a narrow table cuts it to kShortSmsChars.
    if (event.actionType == SEND_SMS && event.smsText && !event.smsText->empty()) {
        const std::string text = ce::toUtf8(*event.smsText);
        words += ": \"" + (wide_ ? text : shortened(text, kShortSmsChars)) + "\"";
    }
    return words;
}

void EventRows::add(const ORVItem& event, std::optional<ce::FileTime> shown) {
    // The lambda captures event by reference; addRow calls it before it returns.
    addRow(event, shown, what(event), [&](ce::FileTime next) {
        return summaries_ ? summaries_->when(event, next) : scheduleWords(event);
    });
}

void EventRows::addUnreadable(const StorageItem& event, ce::FileTime next) {
    // The time is ignored: the when cell of an unreadable event is always the plain schedule.
    addRow(event, next, "?", [&](ce::FileTime) { return scheduleWords(event); });
}

void EventRows::addRow(const StorageItem& event, std::optional<ce::FileTime> shown,
                       std::string what, const std::function<std::string(ce::FileTime)>& when) {
    // value_or evaluates nextEventTime even when a shown time is given.
    const ce::FileTime next = shown.value_or(nextEventTime(&event, now_));
    Row row;
    row.state = stateWord(event, now_);
    std::string nextText;
    std::string left;
    // "none" applies only to the event's own next run; a time that the caller gives is always
    // shown.
    if (!shown && ruleHasNoOccurrence(event, now_)) {
        nextText = "none";
        left = "no date ahead";
    } else {
        nextText = formatReadableTime(next);
        // With no time, LEFT stays empty.
        left = next == ce::kNoTime ? "" : formatDistance(now_, next);
    }
    // The state is also kept apart from the cells, for the colouring in render.
    row.cells = {std::to_string(event.uid), row.state, nextText, left, std::move(what), when(next)};
    rows_.push_back(std::move(row));
}

std::string EventRows::render(const OutputStyle& style) const {
    TextTable table({"UID", "STATE", "NEXT", "LEFT", "WHAT", "WHEN"});
    for (const Row& row : rows_) table.addRow(row.cells);
    // A wide table passes 0 in place of the terminal width.
    const std::size_t width = wide_ ? 0 : style.width;
    return table.render(width, {kWhatColumn, kWhenColumn},
                        [&](std::size_t r, std::size_t column, const std::string& cell) {
                            // Row 0 is the heading, so data row r is rows_[r - 1]; column 1 is
                            // STATE.
                            if (r == 0) return paint(style, kBold, cell);
                            if (column == 1) {
                                return paint(style, stateColour(rows_[r - 1].state), cell);
                            }
                            return cell;
                        });
}

}  // namespace orlavo::cli
