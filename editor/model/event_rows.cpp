/*
 * Keeps pointers into an ORVList's events as the list's rows, plus a selected index where -1 means
 * none. select, fillFrom, remove and sort keep that index either at -1 or on an existing row. sort
 * computes each row's next occurrence once and puts a cached lookup in place on the list while
 * comparing, then restores the list's own engine.
 */
#include "editor/model/event_rows.h"

#include <algorithm>
#include <unordered_map>

namespace orlavo::editor {

ORVItem* EventRows::event(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
    return rows_[static_cast<std::size_t>(row)];
}

int EventRows::rowOf(const ORVItem* event) const {
    const auto it = std::find(rows_.begin(), rows_.end(), event);
    // A null event always gives -1, even if a null pointer sits in a row.
    return it == rows_.end() || event == nullptr ? -1 : static_cast<int>(it - rows_.begin());
}

void EventRows::select(int row) {
    selected_ = event(row) != nullptr ? row : -1;
}

void EventRows::fillFrom(ORVList& list) {
    rows_.clear();
    selected_ = -1;
    for (ORVItem& item : list) {
        if (list.acceptForDisplay(item)) rows_.push_back(&item);
    }
}

void EventRows::append(ORVItem* event, bool select) {
    rows_.push_back(event);
    if (select) selected_ = static_cast<int>(rows_.size()) - 1;
}

bool EventRows::remove(int row) {
    if (event(row) == nullptr) return false;
    rows_.erase(rows_.begin() + row);
    if (rows_.empty()) {
        selected_ = -1;
    } else {
        // For example, with 3 rows, removing row 2 selects row 1, and removing row 0 selects the
        // new row 0.
        selected_ = std::min(row, static_cast<int>(rows_.size()) - 1);
    }
    return true;
}

void EventRows::clear() {
    rows_.clear();
    selected_ = -1;
}

void EventRows::sort(ORVList& list) {
    // The event pointer is kept because sorting moves indices. It is found again afterwards.
    ORVItem* const selected = selectedEvent();
    const ORVList::NextOccurrence engine = list.nextOccurrence();
    std::unordered_map<const StorageItem*, ce::FileTime> answers;
    if (engine) {
        answers.reserve(rows_.size());
        // Answers are keyed by event address, so the lookup below finds them by the address the
        // list passes in.
        for (const ORVItem* row : rows_) answers.emplace(row, engine(*row));
        // The lambda refers to the local map and engine by reference, so the list's engine must be
        // restored (below) before this function returns. An event without a row is asked live.
        list.setNextOccurrence([&answers, &engine](const StorageItem& event) {
            const auto it = answers.find(&event);
            return it != answers.end() ? it->second : engine(event);
        });
    }
    // The sort is stable, so rows that compare equal keep their earlier order.
    std::stable_sort(rows_.begin(), rows_.end(), [&list](const ORVItem* a, const ORVItem* b) {
        return list.compare(*a, *b) < 0;
    });
    list.setNextOccurrence(engine);
    selected_ = rowOf(selected);
}

}  // namespace orlavo::editor
