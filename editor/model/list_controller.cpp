/*
 * Carries out the main window's list commands on the shared event list. Each operation holds the
 * list's access for its whole run, changes events through it and updates the rows that point into
 * it. Changes to events go through saveAndRearm, while view changes only re-sort or refill the
 * rows. Operations that end in refresh() release their access in an inner block first, as
 * refresh() takes its own.
 */
#include "editor/model/list_controller.h"

#include <utility>

#include "core/list_repair.h"

namespace orlavo::editor {

ListController::ListController(SharedEventList& events, StoreBackend& store, Clock now)
    : events_(events), store_(store), now_(std::move(now)) {}

ListController::StartReport ListController::start(bool deleteOutdated) {
    StartReport report;
    auto access = events_.access();
    report.idsRepaired = repairDuplicateUids(access.list());
    bool storeWritten = false;
    if (deleteOutdated) {
        report.outdatedRemoved = removeOutdated(access.list(), now_());
        if (report.outdatedRemoved > 0) {
            // An emptied list deletes the store instead of saving it empty; either way
            // storeWritten stops the repair below from saving again.
            if (access->empty()) {
                report.storeDeleted = store_.deleteStore();
            } else {
                ++report.saves;
                (void)store_.save(access);
            }
            storeWritten = true;
        }
    }
    fill(access);
    // Writing an empty store over one just deleted would bring back a file the user asked to go.
    if (report.idsRepaired && !storeWritten) {
        ++report.saves;
        (void)store_.save(access);
    }
    // Runs whatever happened above, including when nothing was saved.
    store_.calculateEvents();
    return report;
}

ORVList::View ListController::view() {
    return events_.access()->view();
}

CheckMarks ListController::checkMarks() {
    return checkMarksFor(view());
}

void ListController::fill(SharedEventList::Access& access) {
    rows_.fillFrom(access.list());
    if (!rows_.empty()) {
        sort(access);
        rows_.select(0);
    }
}

void ListController::sort(SharedEventList::Access& access) {
    rows_.sort(access.list());
}

void ListController::refresh() {
    auto access = events_.access();
    // The event pointer is remembered rather than the row number, because fill() rebuilds the
    // rows; when the event is no longer listed, rowOf gives a negative row and row 0 is chosen.
    const ORVItem* remembered = rows_.selectedEvent();
    fill(access);
    const int row = rows_.rowOf(remembered);
    rows_.select(row >= 0 ? row : 0);
    sort(access);
}

bool ListController::rowStillListed(int row) {
    auto access = events_.access();
    return rowStillListed(access, row);
}

bool ListController::rowStillListed(const SharedEventList::Access& access, int row) const {
    const ORVItem* event = rows_.event(row);
    // A row whose event stopped passing acceptForDisplay stays in the rows until the next refresh;
    // this lets the caller notice it.
    return event != nullptr && access->acceptForDisplay(*event);
}

MenuStates ListController::menuStates() {
    auto access = events_.access();
    return menuStatesFor(rows_.selectedEvent(), now_());
}

void ListController::saveAndRearm(const SharedEventList::Access& access) {
    // A failed save skips calculateEvents, so the list holds the change while the engine is not
    // re-armed.
    if (store_.save(access).ok()) store_.calculateEvents();
}

bool ListController::duplicateSelected() {
    auto access = events_.access();
    const ORVItem* source = rows_.selectedEvent();
    if (source == nullptr) return false;
    // A null copy ends the command before the list or the rows change.
    auto copy = access->createItem();
    if (!copy) return false;
    *copy = *source;  // every field, enabled and the run state included
    copy->uid = 0;    // the list gives it the next identifier
    ORVItem* added = access->append(std::move(copy));
    if (added == nullptr) return false;
    // The row is added and sorted before the save, so a failed save still leaves the copy listed.
    rows_.append(added, true);
    sort(access);
    saveAndRearm(access);
    return true;
}

bool ListController::deleteSelected() {
    auto access = events_.access();
    const int row = rows_.selected();
    const ORVItem* event = rows_.event(row);
    if (event == nullptr) return false;
    (void)rows_.remove(row);
    (void)access->remove(event);
    saveAndRearm(access);
    // The save runs first even when the list is now empty; the store is deleted after it.
    if (access->empty()) (void)store_.deleteStore();
    return true;
}

bool ListController::toggleEnabledSelected() {
    {
        auto access = events_.access();
        ORVItem* event = rows_.selectedEvent();
        if (event == nullptr) return false;
        // Flipping enabled also clears skip-next and the snooze fields, and refresh() follows
        // because the show-disabled setting may now hide or show the event.
        event->enabled = event->enabled != 0 ? 0 : 1;
        // A fresh start: nothing skipped, no snooze pending.
        event->skipNext = 0;
        event->snoozeTime = 0;
        event->snoozeSpare = 0;
        event->snoozeCount = 0;
        saveAndRearm(access);
    }
    refresh();
    return true;
}

bool ListController::toggleSkipNextSelected() {
    auto access = events_.access();
    ORVItem* event = rows_.selectedEvent();
    if (event == nullptr) return false;
    // Unlike the enabled toggle, snooze fields are kept and the rows are only re-sorted, not
    // refilled.
    event->skipNext = event->skipNext != 0 ? 0 : 1;
    saveAndRearm(access);
    sort(access);
    return true;
}

void ListController::setSortKey(unsigned key) {
    auto access = events_.access();
    // The whole view is read, changed and written back through setView; the filter is unchanged,
    // so a re-sort is enough.
    ORVList::View view = access->view();
    view.sortKey = key;
    access->setView(view);
    sort(access);
}

void ListController::setAscending(bool ascending) {
    auto access = events_.access();
    ORVList::View view = access->view();
    view.ascending = ascending;
    access->setView(view);
    sort(access);
}

void ListController::flipShowDisabled() {
    {
        auto access = events_.access();
        ORVList::View view = access->view();
        // Show-disabled changes which events pass the filter, so the rows are refilled by
        // refresh() once the access is released.
        view.showDisabled = !view.showDisabled;
        access->setView(view);
    }
    refresh();
}

void ListController::flipShowOutdated() {
    {
        auto access = events_.access();
        ORVList::View view = access->view();
        view.showOutdated = !view.showOutdated;
        access->setView(view);
    }
    refresh();
}

void ListController::applyFilter(const ORVList::View& filtered) {
    {
        auto access = events_.access();
        access->setView(filtered);
    }
    refresh();
}

// The uid is left to append; a null answer leaves the rows and the store untouched.
ORVItem* ListController::addNew(std::unique_ptr<ORVItem> event) {
    auto access = events_.access();
    ORVItem* added = access->append(std::move(event));
    if (added == nullptr) return nullptr;
    rows_.append(added, true);
    sort(access);
    saveAndRearm(access);
    return added;
}

// The event is already in the list and its row, so no refill is needed: only a save, re-arm and
// re-sort.
void ListController::edited() {
    auto access = events_.access();
    saveAndRearm(access);
    sort(access);
}

}  // namespace orlavo::editor
