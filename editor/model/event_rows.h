// The rows of the editor's list without any widget: which events are listed, in which order, and
// which row is selected. A row points at its event; the events belong to the event list, which
// must hold them as long as they have a row.
#pragma once

#include <cstddef>
#include <vector>

#include "core/orv_item.h"
#include "core/orv_list.h"

namespace orlavo::editor {

class EventRows {
  public:
    std::size_t count() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    // nullptr for a row that does not exist.
    ORVItem* event(int row) const;
    // -1 when the event has no row.
    int rowOf(const ORVItem* event) const;
    // -1 when no row is selected.
    int selected() const { return selected_; }
    ORVItem* selectedEvent() const { return event(selected_); }

    // Selects a row; -1 (or a row that does not exist) selects none.
    void select(int row);

    // Every event of the list that passes its view filter, in stored order, without selection.
    void fillFrom(ORVList& list);
    // Adds a row at the end for the event; selects it when asked.
    void append(ORVItem* event, bool select);
    // Removes a row; the same index is selected again, or the one before when the removed row
    // was the last, none when no row is left. False for a row that does not exist.
    bool remove(int row);
    void clear();

    // Orders the rows by the list's compare operation; the selected event stays selected. Each
    // event's next occurrence is asked once per sort: the engine's answer moves with the clock,
    // and a comparison that changed its mind in the middle of a sort would leave no order at all.
    void sort(ORVList& list);

  private:
    std::vector<ORVItem*> rows_;
    int selected_ = -1;
};

}  // namespace orlavo::editor
