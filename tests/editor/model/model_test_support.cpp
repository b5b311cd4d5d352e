/*
 * These helpers build test events and a store that records calls instead of writing. `at`
 * dereferences makeFileTime's result without checking, so it needs a valid date. `event` sets the
 * action, time, start date and occurrence type, and adds a program path for RUN_PROGRAM. Each save
 * records the list's uids in order, or fails while `failSaves` is set.
 */
#include "model_test_support.h"

namespace orlavo::editor::test {

ce::FileTime at(int y, int mo, int d, int h, int mi) {
    return *ce::makeFileTime(y, mo, d, h, mi);
}

std::unique_ptr<ORVItem> event(std::uint16_t action, ce::FileTime time, std::uint32_t occurrence) {
    auto item = std::make_unique<ORVItem>();
    item->actionType = action;
    item->eventTime = time;
    item->startDate = time;
    item->occurrenceType = occurrence;
    if (action == RUN_PROGRAM) {
        item->program = u"\\Windows\\calc.exe";
        item->parameters = u"";
    }
    return item;
}

ce::Status RecordingBackend::save(const SharedEventList::Access& access) {
    if (failSaves) return ce::Error::of(ce::Errc::Io, "storage.dat", "refused by the test");
    std::vector<std::uint32_t> uids;
    for (const ORVItem& item : access.list()) uids.push_back(item.uid);
    saves.push_back(std::move(uids));
    return {};
}

}  // namespace orlavo::editor::test
