/*
 * Builds the error values that a store reading reports. Header checks name the first field that
 * differs, at its byte offset within the header. Record causes are made with an empty name and
 * offset, and recordStop fills both in once the record number and its start are known. recordStop
 * also decides whether a failed record is really the clean end of the data.
 */
#include "core/store_read.h"

#include <cstdio>

namespace orlavo {

namespace {

std::string hex(std::uint32_t value, int digits) {
    char text[16];
    // The width pads with zeros, so (0xDE01, 4) gives "0xDE01" and (1, 8) gives "0x00000001".
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

}  // namespace

std::string storeName(const std::filesystem::path& file) {
    return file.empty() ? std::string("the store") : file.string();
}

ce::Error shortStoreHeader(std::string_view what) {
    return ce::Error::damaged(std::string(what), 0, "too short to be a store (no 8-byte header)");
}

ce::Status checkStoreHeader(std::string_view what, const StoreHeader& header,
                            std::optional<std::uint16_t> magic, std::uint32_t storeVersion) {
    if (magic && header.magic != *magic) {
        // Offsets 0, 2 and 4 are where the magic, format version and store version lie in the
        // 8-byte header.
        return ce::Error::damaged(
            std::string(what), 0,
            "not an event store: magic " + hex(header.magic, 4) + ", expected " + hex(*magic, 4));
    }
    if (header.formatVersion != kFormatVersion) {
        std::string detail = "format version " + hex(header.formatVersion, 4) + ", expected " +
                             hex(kFormatVersion, 4);
        if (header.formatVersion == kOldFormatVersion) {
            detail += " (the older format is converted only in a device's store)";
        }
        return ce::Error::damaged(std::string(what), 2, std::move(detail));
    }
    // Only the high 16 bits must agree: 0x00010002 passes where 0x00010001 is expected, but
    // 0x00020001 does not.
    if ((header.storeVersion >> 16) != (storeVersion >> 16)) {
        return ce::Error::damaged(std::string(what), 4,
                                  "unknown store version " + hex(header.storeVersion, 8));
    }
    return {};
}

ce::Error recordCut(std::string_view part) {
    return ce::Error::damaged({}, 0, "the data ends inside " + std::string(part));
}

ce::Error recordDamaged(std::string detail) {
    return ce::Error::damaged({}, 0, std::move(detail));
}

ce::Error recordRefused(std::string detail) {
    return ce::Error::of(ce::Errc::Refused, {}, std::move(detail));
}

std::optional<ce::Error> recordStop(std::string_view what, std::size_t number, std::uint64_t start,
                                    const ByteReader& in, ce::Error cause) {
    // A failed read of the source replaces the cause, even when the cause was a damaged record.
    if (in.readError() != 0) {
        cause = ce::Error::io({}, in.readError(), "reading failed");
    } else if (cause.code == ce::Errc::Damaged && in.position() == start) {
        return std::nullopt;  // not one byte of a next record: the end of the data
    }
    cause.what = std::string(what) + ": record " + std::to_string(number);
    cause.offset = start;
    return cause;
}

}  // namespace orlavo
