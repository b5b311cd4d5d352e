#include "core/list_repair.h"

#include <unordered_set>
#include <vector>

namespace orlavo {

bool repairDuplicateUids(StorageList& list) {
    std::unordered_set<std::uint32_t> seen;
    std::vector<StorageItem*> duplicates;
    for (StorageItem& record : list) {
        if (record.uid != 0 && !seen.insert(record.uid).second) duplicates.push_back(&record);
    }
    // Renumbered after the walk, so that a new uid given early is never mistaken for a duplicate
    // of a later record: freeUid() never hands out a uid that a record holds.
    bool changed = false;
    for (StorageItem* record : duplicates) changed = list.renumber(record) || changed;
    return changed;
}

std::size_t removeOutdated(StorageList& list, ce::FileTime now) {
    std::vector<const StorageItem*> outdated;
    for (const StorageItem& record : list) {
        if (isOutdated(record, now)) outdated.push_back(&record);
    }
    for (const StorageItem* record : outdated) (void)list.remove(record);
    return outdated.size();
}

}  // namespace orlavo
