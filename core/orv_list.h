// The product's event list: ORVItem records, ordered and filtered for the editor's view.
//
// The view rules need what this list cannot know by itself: the view settings (registry), the
// engine's next occurrence of an event and the current local time. The owner hands them in: the
// time is read from the device the owner gives (its clock). Without a device the time is 0
// (nothing is outdated, a new record's time is 0); without a next-occurrence function every
// event's next occurrence is "none".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/orv_item.h"
#include "core/storage_list.h"

namespace ce {
class Device;
}  // namespace ce

namespace orlavo {

class ORVList : public StorageList {
  public:
    // View settings of the event list; every flag is on by default.
    struct View {
        std::uint32_t sortKey = 3;  // 0 action type, 1 time of day, 2 occurrence type, 3 next
        bool ascending = true;
        bool showDisabled = true;
        bool showOutdated = true;
        bool showCallForward = true;
        bool showSms = true;
        bool showVolume = true;
        bool showFlightMode = true;
        bool showBluetooth = true;
        bool showRunProgram = true;
        bool showRestart = true;
        bool showWifi = true;
        bool showGprsOff = true;

        // Whether events of an action code pass the filter; codes without a filter always do.
        bool showsAction(std::uint16_t actionType) const;
    };

    using NextOccurrence = std::function<ce::FileTime(const StorageItem&)>;
    using iterator = RecordIterator<ORVItem, Records::const_iterator>;
    using const_iterator = RecordIterator<const ORVItem, Records::const_iterator>;

    ORVList() : StorageList(kOrvListMagic, kOrvListStoreVersion) {}

    // A new ORVItem with the defaults of a new event: once, at the device clock's current minute.
    [[nodiscard]] std::unique_ptr<StorageItem> createRecord() const override;

    // By the view's sort key with its tie-breaks; every step reversed when descending.
    int compare(const StorageItem& a, const StorageItem& b) const override;

    // Hidden: disabled events unless shown, outdated events unless shown, filtered action types.
    bool acceptForDisplay(const StorageItem& record) const override;

    const View& view() const { return view_; }
    void setView(const View& view) { view_ = view; }
    // The device whose clock gives the current time; it must outlive the list (nullptr: none).
    void setDevice(ce::Device* device) { device_ = device; }
    void setNextOccurrence(NextOccurrence next) { nextOccurrence_ = std::move(next); }
    const NextOccurrence& nextOccurrence() const { return nextOccurrence_; }

    // The new ORVItem typed; records of other classes are refused by the list.
    [[nodiscard]] std::unique_ptr<ORVItem> createItem() const;
    using StorageList::append;
    [[nodiscard]] ORVItem* append(std::unique_ptr<ORVItem> record);
    ORVItem* find(std::uint32_t uid) const;
    ORVItem* head() const { return static_cast<ORVItem*>(StorageList::head()); }

    // StorageList::readEach with the records as the ORVItems this list creates.
    using ItemVisit = std::function<void(const ORVItem&)>;
    [[nodiscard]] ce::Result<StoreRead> readEach(ByteReader& in, const ItemVisit& visit) const;

    iterator begin() { return iterator(records().cbegin()); }
    iterator end() { return iterator(records().cend()); }
    const_iterator begin() const { return const_iterator(records().cbegin()); }
    const_iterator end() const { return const_iterator(records().cend()); }

    // Receives the store version of an old-format store while it is converted.
    std::uint32_t convertedStoreVersion = 0;

  protected:
    bool holdsRecordClass(const StorageItem& record) const override;

  private:
    ce::FileTime now() const;
    ce::FileTime nextOf(const StorageItem& record) const {
        return nextOccurrence_ ? nextOccurrence_(record) : ce::kNoTime;
    }

    View view_;
    ce::Device* device_ = nullptr;
    NextOccurrence nextOccurrence_;
};

}  // namespace orlavo
