// The engine's own reading of the store: the schedule layer of every record, with the action layer
// kept as opaque bytes. The engine never writes, converts or counts identifiers.
//
// Its header check differs from the lists': the magic is not looked at, the format version must be
// exactly 0x0104 and the high 16 bits of the store version must be 0.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/byte_io.h"
#include "core/storage_item.h"

namespace orlavo {

struct EngineItem : StorageItem {
    // The `actionLength` bytes that follow the length field (empty when it is 0).
    std::vector<std::uint8_t> actionBlock;

    // Schedule layer, `actionLength`, then that many bytes. A record cut before its length or
    // inside its block fails.
    [[nodiscard]] bool read(ByteReader& in, RecordLayout layout = RecordLayout::kCurrent) override;
    // The same bytes back; fails for a block longer than the uint16 length holds.
    [[nodiscard]] bool write(ByteWriter& out) const override;
    [[nodiscard]] std::unique_ptr<StorageItem> clone() const override;
};

// Reads a store from the start of its header. nullopt when the header is short or refused, which
// the engine takes as an empty store; otherwise the records up to the first one that fails.
std::optional<std::vector<EngineItem>> readEngineStore(ByteReader& in);

// The same for the store file at path; nullopt too when it cannot be opened.
std::optional<std::vector<EngineItem>> loadEngineStore(const std::filesystem::path& path);

}  // namespace orlavo
