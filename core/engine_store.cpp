/*
 * Reads the store as the engine sees it. readEngineStore reads and checks the header, then hands
 * each record to EngineItem::read through readRecordsInto. Records read before a failing one are
 * kept, and the read stops there. loadEngineStore does the same on a file it opens.
 */
#include "core/engine_store.h"

#include "core/file_io.h"
#include "core/store_format.h"

namespace orlavo {

ce::Status EngineItem::read(ByteReader& in, RecordLayout layout) {
    if (ce::Status schedule = readSchedule(in, layout); !schedule) return schedule;
    std::uint16_t length = 0;
    if (!in.readLe(length)) return recordCut("its action length");
    // The block is sized to the length just read, so a length of 0 leaves it empty and the exact
    // read asks for nothing.
    actionBlock.assign(length, 0);
    if (!in.readExact(actionBlock.data(), actionBlock.size())) return recordCut("its action layer");
    return {};
}

bool EngineItem::write(ByteWriter& out) const {
    // A block longer than 0xFFFF bytes cannot be stated in the uint16 length, so nothing at all is
    // written for it.
    if (actionBlock.size() > 0xFFFF) return false;
    return writeSchedule(out) && out.writeLe(static_cast<std::uint16_t>(actionBlock.size())) &&
           out.write(actionBlock.data(), actionBlock.size());
}

std::unique_ptr<StorageItem> EngineItem::clone() const {
    return std::make_unique<EngineItem>(*this);
}

ce::Result<EngineStore> readEngineStore(ByteReader& in, std::string_view what) {
    EngineStore store;
    StoreHeader& header = store.read.header;
    if (!in.readLe(header.magic) || !in.readLe(header.formatVersion) ||
        !in.readLe(header.storeVersion)) {
        return shortStoreHeader(what);
    }
    if (ce::Status checked = checkStoreHeader(what, header, std::nullopt, 0); !checked) {
        return checked.error();
    }
    // A failing record does not make the whole result fail; store.events keeps the records pushed
    // before it.
    readRecordsInto(in, what, store.read, [&store](ByteReader& from) -> ce::Status {
        EngineItem record;
        if (ce::Status read = record.read(from); !read) return read;
        store.events.push_back(std::move(record));
        return {};
    });
    return store;
}

ce::Result<EngineStore> loadEngineStore(const std::filesystem::path& path) {
    auto in = FileReader::open(path);
    if (!in) return in.error();
    return readEngineStore(*in, path.string());
}

}  // namespace orlavo
