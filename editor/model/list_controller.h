// The main window's list and its commands, without any widget: what each command does to the
// in-memory event list, to the rows and to the store. The widgets ask first (confirmations,
// dialogs) and then call the matching operation here; afterwards they redraw from rows() and set
// the menus from menuStates() and checkMarks().
//
// Every change to an event is saved at once, and only a successful save is followed by the
// engine's re-arm. A failed save is not reported: the list and the rows keep the change.
//
// Threads: the controller runs on the main thread. It takes the shared list for each operation;
// the change listener's run states are copied in then (shared_event_list.h). Rows point into the
// list; the listener never adds or removes events, so they stay valid between operations.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "core/orv_item.h"
#include "core/shared_event_list.h"
#include "editor/model/event_rows.h"
#include "editor/model/menu_state.h"
#include "editor/model/store_backend.h"
#include "platform/base/time.h"

namespace orlavo::editor {

class ListController {
  public:
    using Clock = std::function<ce::FileTime()>;

    struct StartReport {
        bool idsRepaired = false;
        std::size_t outdatedRemoved = 0;
        bool storeDeleted = false;
        int saves = 0;
    };

    ListController(SharedEventList& events, StoreBackend& store, Clock now);

    // After the store was loaded into the list: shared identifiers made unique, outdated events
    // removed when `deleteOutdated` is set (the store saved, or deleted when nothing is left), the
    // rows filled, the store saved once if identifiers were repaired (unless the removal already
    // wrote or deleted it), and the engine re-armed in every case.
    StartReport start(bool deleteOutdated);

    const EventRows& rows() const { return rows_; }
    SharedEventList::Access access() { return events_.access(); }
    ORVList::View view();
    ce::FileTime now() const { return now_(); }

    // Reads the selected event under the list's lock, as the listener may be writing its run
    // state.
    MenuStates menuStates();
    CheckMarks checkMarks();

    void select(int row) { rows_.select(row); }

    // Rows again from the list: the selected event stays selected when it is still listed, else
    // row 0; then sorted.
    void refresh();

    // Whether the event of a row still passes the view filter (a row whose event changed is
    // noticed when it is drawn). The second form is for a caller that holds the list already.
    bool rowStillListed(int row);
    bool rowStillListed(const SharedEventList::Access& access, int row) const;

    // The commands; each answers whether it did anything (false without a selection).
    bool duplicateSelected();
    // After the user confirmed.
    bool deleteSelected();
    bool toggleEnabledSelected();
    bool toggleSkipNextSelected();
    void setSortKey(unsigned key);
    void setAscending(bool ascending);
    void flipShowDisabled();
    void flipShowOutdated();
    // After the filter dialog's Done, with its view.
    void applyFilter(const ORVList::View& filtered);

    // New, after the event editor answered Done: the event joins the list with the next uid and
    // gets a selected row. nullptr (and nothing saved) when the list refuses it.
    ORVItem* addNew(std::unique_ptr<ORVItem> event);
    // Edit, after the event editor answered Done on the selected event.
    void edited();

  private:
    void fill(SharedEventList::Access& access);
    void sort(SharedEventList::Access& access);
    void saveAndRearm(const SharedEventList::Access& access);

    SharedEventList& events_;
    StoreBackend& store_;
    Clock now_;
    EventRows rows_;
};

}  // namespace orlavo::editor
