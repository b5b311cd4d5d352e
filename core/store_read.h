// How far a reading of a store got and why it stopped there; the words of the store's reading
// errors are chosen here, and nowhere else.
//
// A store has no record count: its records run to the end of the data. A reading that meets a
// record it cannot read keeps the records before it and stops there, and StoreRead says where and
// why, so that a caller can tell a person what was left out without reading the file again.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_io.h"
#include "core/store_format.h"
#include "platform/base/result.h"

namespace orlavo {

struct StoreRead {
    StoreHeader header;       // as read from the data
    std::size_t records = 0;  // records read and kept
    std::uint64_t end = 0;    // the offset just past the last record kept (past the header if none)
    // Why reading stopped before the end of the data: "<store>: record N" at the byte where that
    // record begins, with its cause (a damaged or cut record, a failed read, no memory left).
    // nullopt when the data ended cleanly after the last record.
    std::optional<ce::Error> stop;

    bool complete() const { return !stop.has_value(); }
};

// The name a store's messages give it: its file, or "the store" when it has none.
std::string storeName(const std::filesystem::path& file);

// A header of fewer than 8 bytes.
ce::Error shortStoreHeader(std::string_view what);

// The header checked against what a reader takes: the current format version, a store version
// whose high 16 bits are those of `storeVersion` and, unless nullopt, that magic. The error names
// the first field that differs, at its offset.
ce::Status checkStoreHeader(std::string_view what, const StoreHeader& header,
                            std::optional<std::uint16_t> magic, std::uint32_t storeVersion);

// Causes of a record that cannot be read, for the record readers: the data ends inside `part` of
// the record ("its schedule fields"), or the record's bytes say something impossible.
ce::Error recordCut(std::string_view part);
ce::Error recordDamaged(std::string detail);
// A record that was read but cannot join its list.
ce::Error recordRefused(std::string detail);

// The stop of a reading at the record numbered `number` (from 1) that began at `start`, or nullopt
// when nothing of it was there: the clean end of the data. A failed read of the source takes the
// place of `cause`.
std::optional<ce::Error> recordStop(std::string_view what, std::size_t number, std::uint64_t start,
                                    const ByteReader& in, ce::Error cause);

// Reads records with `readOne` (which reads one at the reader's position and keeps it) until the
// data ends or one fails, counting them into `read` and setting its end and stop. Running out of
// memory ends the reading as a damaged record would.
template <class ReadOne>
void readRecordsInto(ByteReader& in, std::string_view what, StoreRead& read, ReadOne&& readOne) {
    read.end = in.position();
    for (;;) {
        const std::uint64_t start = in.position();
        ce::Status status;
        try {
            status = readOne(in);
        } catch (const std::bad_alloc&) {
            status = ce::Error::io({}, ENOMEM, "no memory left to read it");
        }
        if (!status) {
            read.stop = recordStop(what, read.records + 1, start, in, status.error());
            return;
        }
        ++read.records;
        read.end = in.position();
    }
}

}  // namespace orlavo
