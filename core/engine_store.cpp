#include "core/engine_store.h"

#include <new>

#include "core/file_io.h"
#include "core/store_format.h"

namespace orlavo {

bool EngineItem::read(ByteReader& in, RecordLayout layout) {
    std::uint16_t length = 0;
    if (!readSchedule(in, layout) || !in.readLe(length)) return false;
    actionBlock.assign(length, 0);
    return in.readExact(actionBlock.data(), actionBlock.size());
}

bool EngineItem::write(ByteWriter& out) const {
    if (actionBlock.size() > 0xFFFF) return false;
    return writeSchedule(out) && out.writeLe(static_cast<std::uint16_t>(actionBlock.size())) &&
           out.write(actionBlock.data(), actionBlock.size());
}

std::unique_ptr<StorageItem> EngineItem::clone() const {
    return std::make_unique<EngineItem>(*this);
}

std::optional<std::vector<EngineItem>> readEngineStore(ByteReader& in) {
    std::uint16_t magic = 0;
    std::uint16_t formatVersion = 0;
    std::uint32_t storeVersion = 0;
    if (!in.readLe(magic) || !in.readLe(formatVersion) || !in.readLe(storeVersion) ||
        formatVersion != kFormatVersion || (storeVersion >> 16) != 0) {
        return std::nullopt;
    }
    std::vector<EngineItem> records;
    try {
        for (;;) {
            EngineItem record;
            if (!record.read(in)) break;
            records.push_back(std::move(record));
        }
    } catch (const std::bad_alloc&) {
        // Out of memory ends the store like a damaged record: the records before it stay.
    }
    return records;
}

std::optional<std::vector<EngineItem>> loadEngineStore(const std::filesystem::path& path) {
    auto in = FileReader::open(path);
    if (!in) return std::nullopt;
    return readEngineStore(*in);
}

}  // namespace orlavo
