#include "cli/store_check.h"

#include <system_error>

namespace orlavo::cli {

namespace {

// The part of the file after the last record kept, counted from the file's size.
std::string leftOutPart(const std::filesystem::path& file, const StoreRead& read) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size <= read.end) return "everything after its last readable record";
    return "the " + std::to_string(size - read.end) + " bytes after its last readable record";
}

}  // namespace

std::optional<std::string> unreadMessage(const std::filesystem::path& file, const StoreRead& read,
                                         std::string_view consequence) {
    if (read.complete()) return std::nullopt;
    std::string text(consequence);
    if (const auto mark = text.find('%'); mark != std::string::npos) {
        text.replace(mark, 1, leftOutPart(file, read));
    }
    return read.stop->message() + "; " + text;
}

}  // namespace orlavo::cli
