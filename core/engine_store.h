// The engine's own reading of the store: the schedule layer of every record, with the action layer
// kept as opaque bytes. The engine never writes, converts or counts identifiers.
//
// Its header check differs from the lists': the magic is not looked at, the format version must be
// exactly 0x0104 and the high 16 bits of the store version must be 0.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "core/byte_io.h"
#include "core/storage_item.h"
#include "core/store_read.h"
#include "platform/base/result.h"

namespace orlavo {

struct EngineItem : StorageItem {
    // The `actionLength` bytes that follow the length field (empty when it is 0).
    std::vector<std::uint8_t> actionBlock;

    // Schedule layer, `actionLength`, then that many bytes. A record cut before its length or
    // inside its block fails.
    [[nodiscard]] ce::Status read(ByteReader& in,
                                  RecordLayout layout = RecordLayout::kCurrent) override;
    // The same bytes back; fails for a block longer than the uint16 length holds.
    [[nodiscard]] bool write(ByteWriter& out) const override;
    [[nodiscard]] std::unique_ptr<StorageItem> clone() const override;
};

// The records the engine read, and how far it got.
struct EngineStore {
    std::vector<EngineItem> events;
    StoreRead read;
};

// Reads a store from the start of its header; `what` names it in errors. Fails when the header is
// short or refused, which the engine takes as an empty store; otherwise the records up to the
// first one that fails, where the read stops.
ce::Result<EngineStore> readEngineStore(ByteReader& in, std::string_view what = "the store");

// The same for the store file at path; fails too when it cannot be opened.
ce::Result<EngineStore> loadEngineStore(const std::filesystem::path& path);

}  // namespace orlavo
