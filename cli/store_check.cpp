/*
 * Builds the one-line message for a store read that stopped before the end of its data. The
 * message is the read's own reason, followed by the caller's consequence with its % replaced by
 * how much was left unread. The path overload measures the file itself; the other overload takes a
 * size the caller already knows. A complete read gives no message.
 */
#include "cli/store_check.h"

#include <system_error>

namespace orlavo::cli {

namespace {

// The part of the data after the last record kept, counted from its size.
std::string leftOutPart(std::optional<std::uint64_t> size, const StoreRead& read) {
    // Without a size, or when the read ended at or beyond that size, no byte count can be given,
    // so the wording stays general.
    if (!size || *size <= read.end) return "everything after its last readable record";
    return "the " + std::to_string(*size - read.end) + " bytes after its last readable record";
}

std::optional<std::string> unreadMessageOf(std::optional<std::uint64_t> size, const StoreRead& read,
                                           std::string_view consequence) {
    if (read.complete()) return std::nullopt;
    std::string text(consequence);
    // Only the first % is replaced. A consequence without one is used exactly as given.
    if (const auto mark = text.find('%'); mark != std::string::npos) {
        text.replace(mark, 1, leftOutPart(size, read));
    }
    return read.stop->message() + "; " + text;
}

}  // namespace

std::optional<std::string> unreadMessage(const std::filesystem::path& file, const StoreRead& read,
                                         std::string_view consequence) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return unreadMessageOf(ec ? std::nullopt : std::optional<std::uint64_t>(size), read,
                           consequence);
}

std::optional<std::string> unreadMessage(std::uint64_t size, const StoreRead& read,
                                         std::string_view consequence) {
    return unreadMessageOf(size, read, consequence);
}

}  // namespace orlavo::cli
