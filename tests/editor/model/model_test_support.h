// Events and a store stand-in for the editor's logic.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/orv_item.h"
#include "core/shared_event_list.h"
#include "editor/model/store_backend.h"
#include "platform/base/time.h"

namespace orlavo::editor::test {

ce::FileTime at(int y, int mo, int d, int h = 0, int mi = 0);

// An event of the given action at a time; once unless told otherwise.
std::unique_ptr<ORVItem> event(std::uint16_t action, ce::FileTime time,
                               std::uint32_t occurrence = kOnce);

// Records what the commands write: each save's uids, the re-arms and deletions.
class RecordingBackend final : public StoreBackend {
  public:
    ce::Status save(const SharedEventList::Access& access) override;
    void calculateEvents() override { ++rearms; }
    bool deleteStore() override {
        ++deletions;
        return true;
    }

    bool failSaves = false;
    std::vector<std::vector<std::uint32_t>> saves;
    int rearms = 0;
    int deletions = 0;
};

}  // namespace orlavo::editor::test
