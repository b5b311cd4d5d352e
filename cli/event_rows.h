// The readable lines of `orlavoctl list` and `active`: one line per event with its uid, its state,
// its next run as a local time and the distance to it, and a short "what" and "when". The words
// are the editor's summaries when the device's language file is there, else plain English.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/store_source.h"
#include "cli/terminal.h"
#include "core/engine_store.h"
#include "core/orv_item.h"
#include "platform/base/time.h"

namespace orlavo::cli {

// The SMS text in a narrow line keeps this many characters.
inline constexpr std::size_t kShortSmsChars = 24;

// The editor's texts of a device, when it has Orlavo's language file.
class SummaryWords;

class EventRows {
  public:
    // `device` may be null (a store file): plain English then.
    EventRows(ce::Device* device, ce::FileTime now, bool wide);
    ~EventRows();

    // `next` is the time the line shows (nullopt: the event's own next run as the list shows it).
    void add(const ORVItem& event, std::optional<ce::FileTime> next = std::nullopt);
    // An event whose action the editor could not read: "?" for what it does.
    void addUnreadable(const StorageItem& event, ce::FileTime next);

    std::string render(const OutputStyle& style) const;

    // What the event does as its line shows it: the editor's summary or plain English, an SMS
    // with its text (shortened unless wide).
    std::string what(const ORVItem& event) const;

  private:
    void addRow(const StorageItem& event, std::optional<ce::FileTime> shown, std::string what,
                const std::function<std::string(ce::FileTime)>& when);

    struct Row {
        std::vector<std::string> cells;
        std::string state;
    };
    std::unique_ptr<SummaryWords> summaries_;
    ce::FileTime now_;
    bool wide_;
    std::vector<Row> rows_;
};

// "on", "off", "skip next", "past" (a once or next-24-hours event whose time has passed), with
// ", snoozed" when a repetition is pending.
std::string stateWord(const StorageItem& event, ce::FileTime now);

// True when the event's rule gives no occurrence after `now` (a monthly rule without a date in the
// months it searches, 29 February every month, a day no selected month has).
bool ruleHasNoOccurrence(const StorageItem& event, ce::FileTime now);

// The event as the editor would read it from the engine's record; nullopt when the action block
// is not one the editor could read.
std::optional<ORVItem> editorView(const EngineItem& event);

}  // namespace orlavo::cli
