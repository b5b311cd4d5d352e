/*
 * Collects rows of text cells, with the header as rows_[0], and renders them as aligned columns,
 * optionally narrowing chosen columns to fit a width. Cell widths are counted in UTF-8 code points
 * by displayWidth, and shortened() cuts over-long cells with "…".
 */
#include "cli/text_table.h"

#include <algorithm>

namespace orlavo::cli {

TextTable::TextTable(std::vector<std::string> header) {
    // The header is always rows_[0], so rows_ is never empty and front() in addRow is valid.
    rows_.push_back(std::move(header));
}

void TextTable::addRow(std::vector<std::string> cells) {
    // Short rows are padded to the header's count; a longer row keeps its extra cells.
    cells.resize(std::max(cells.size(), rows_.front().size()));
    // A line break or a terminal control in a stored text must not break or recolour the table.
    for (auto& cell : cells) {
        for (char& c : cell) {
            // Only bytes below 0x20 and DEL are replaced; UTF-8 bytes of 0x80 and up stay, so
            // multi-byte characters survive.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        }
    }
    rows_.push_back(std::move(cells));
}

std::string TextTable::render() const {
    return render(0, {});
}

std::string TextTable::render(std::size_t maxWidth, const std::vector<std::size_t>& shrinkable,
                              const Painter& paint) const {
    std::vector<std::size_t> widths;
    for (const auto& row : rows_) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], displayWidth(row[i]));
        }
    }
    if (maxWidth != 0 && !widths.empty()) {
        // Counts two blanks between each pair of columns. For widths 10, 20 and 5, that gives 4 +
        // 35 = 39.
        std::size_t total = 2 * (widths.size() - 1);
        for (const std::size_t width : widths) total += width;
        while (total > maxWidth) {
            // One column at a time, the widest of those that may shrink.
            std::size_t widest = widths.size();
            for (const std::size_t column : shrinkable) {
                if (column < widths.size() && widths[column] > kMinShrunkWidth &&
                    (widest == widths.size() || widths[column] > widths[widest])) {
                    widest = column;
                }
            }
            // When no shrinkable column is above kMinShrunkWidth, the loop stops, and the table
            // may stay wider than maxWidth.
            if (widest == widths.size()) break;
            --widths[widest];
            --total;
        }
    }
    std::string text;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const auto& row = rows_[r];
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            std::string cell = shortened(row[i], widths[i]);
            // The padding is measured on the shortened cell, which never exceeds widths[i].
            if (i + 1 < row.size()) cell.append(widths[i] - displayWidth(cell), ' ');
            line += paint ? paint(r, i, cell) : cell;
            if (i + 1 < row.size()) line += "  ";
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text;
}

std::string shortened(const std::string& text, std::size_t width) {
    if (displayWidth(text) <= width) return text;
    if (width == 0) return {};
    std::string cut;
    std::size_t characters = 0;
    for (const char c : text) {
        const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // Keeps width − 1 characters so the "…" makes width. For example, "abcdefghij" at width 8
        // becomes "abcdefg…".
        if (starts && ++characters == width) break;
        cut += c;
    }
    return cut + "\u2026";
}

std::size_t displayWidth(const std::string& text) {
    // Continuation bytes (10xxxxxx) do not start a character.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // Each character counts as 1, including characters a terminal draws two columns wide.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace orlavo::cli
