/*
 * Creates, orders and filters the ORVItem records of the event list view on top of StorageList. A
 * new record is set to happen once, at the device clock's current minute. compare picks a chain of
 * tie-break steps from the view's sort key and flips the sign when descending, and
 * acceptForDisplay hides disabled, outdated and filtered records. The typed append, find and
 * readEach cast StorageList's records back to ORVItem, which relies on createRecord making only
 * ORVItems and holdsRecordClass accepting only them.
 */
#include "core/orv_list.h"

#include "platform/device/device.h"

namespace orlavo {

// Codes with no show flag, such as POWER_OFF and the unassigned 2, 9 and 10, fall to the default
// and always pass.
bool ORVList::View::showsAction(std::uint16_t actionType) const {
    switch (actionType) {
        case CALL_FORWARD:
            return showCallForward;
        case SEND_SMS:
            return showSms;
        case SWITCH_VOLUME:
            return showVolume;
        case FLIGHT_MODE:
            return showFlightMode;
        case SWITCH_BT:
            return showBluetooth;
        case RUN_PROGRAM:
            return showRunProgram;
        case RESTART:
            return showRestart;
        case SWITCH_WIFI:
            return showWifi;
        case GPRS_OFF:
            return showGprsOff;
        default:
            return true;
    }
}

ce::FileTime ORVList::now() const {
    return device_ != nullptr ? device_->clock().localNow() : 0;
}

std::unique_ptr<ORVItem> ORVList::createItem() const {
    auto record = std::make_unique<ORVItem>();
    record->occurrenceType = kOnce;
    const ce::FileTime current = now();
    // Subtracting the remainder drops the seconds and smaller ticks, so a clock 30 seconds into a
    // minute gives that minute's start; startDate takes the same value.
    record->eventTime = current - current % ce::kTicksPerMinute;
    record->startDate = record->eventTime;
    return record;
}

std::unique_ptr<StorageItem> ORVList::createRecord() const {
    return createItem();
}

bool ORVList::holdsRecordClass(const StorageItem& record) const {
    return dynamic_cast<const ORVItem*>(&record) != nullptr;
}

ORVItem* ORVList::append(std::unique_ptr<ORVItem> record) {
    return static_cast<ORVItem*>(StorageList::append(std::move(record)));
}

ce::Result<StoreRead> ORVList::readEach(ByteReader& in, const ItemVisit& visit) const {
    // createRecord() makes every record of this list an ORVItem.
    return StorageList::readEach(
        in, [&](const StorageItem& record) { visit(static_cast<const ORVItem&>(record)); });
}

ORVItem* ORVList::find(std::uint32_t uid) const {
    return static_cast<ORVItem*>(StorageList::find(uid));
}

int ORVList::compare(const StorageItem& a, const StorageItem& b) const {
    const auto* left = dynamic_cast<const ORVItem*>(&a);
    const auto* right = dynamic_cast<const ORVItem*>(&b);
    // Records that are not ORVItems fall back to the base order.
    if (left == nullptr || right == nullptr) return StorageList::compare(a, b);

    const auto byAction = [&] { return compareValues(left->actionType, right->actionType); };
    const auto byNext = [&] { return compareValues(nextOf(a), nextOf(b)); };
    const auto byRank = [&] {
        return compareValues(occurrenceRank(a.occurrenceType), occurrenceRank(b.occurrenceType));
    };
    const auto byCode = [&] { return compareValues(a.occurrenceType, b.occurrenceType); };
    // byMinute and bySecond look only at the time of day, so events on different dates but at the
    // same minute tie here.
    const auto byMinute = [&] {
        return compareValues(ce::timeOfDay(a.eventTime) / ce::kTicksPerMinute,
                             ce::timeOfDay(b.eventTime) / ce::kTicksPerMinute);
    };
    const auto bySecond = [&] {
        return compareValues(ce::timeOfDay(a.eventTime) / ce::kTicksPerSecond,
                             ce::timeOfDay(b.eventTime) / ce::kTicksPerSecond);
    };
    // The first step that tells the two apart decides.
    const auto firstOf = [](auto... steps) {
        // The fold over || runs the steps in order and stops at the first non-zero result; if
        // every step ties, the result stays 0.
        int result = 0;
        (void)(((result = steps()) != 0) || ...);
        return result;
    };

    int result = 0;
    switch (view_.sortKey) {
        case 0:
            result = firstOf(byAction, byNext, byRank, byMinute);
            break;
        case 1:
            result = firstOf(bySecond, byNext, byCode, byAction);
            break;
        case 2:
            result = firstOf(byRank, byMinute, byNext, byAction);
            break;
        default:
            result = firstOf(byNext, byAction, byCode);
            break;
    }
    // Negating the final result reverses the whole chain at once; a tie stays 0.
    return view_.ascending ? result : -result;
}

bool ORVList::acceptForDisplay(const StorageItem& record) const {
    if (record.enabled == 0 && !view_.showDisabled) return false;
    // now() is read again for each record checked.
    if (!view_.showOutdated && isOutdated(record, now())) return false;
    const auto* item = dynamic_cast<const ORVItem*>(&record);
    // Records that are not ORVItems skip the action filter.
    return item == nullptr || view_.showsAction(item->actionType);
}

}  // namespace orlavo
