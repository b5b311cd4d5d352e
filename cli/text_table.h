// A plain text table for readable output: a header row and columns padded to their widest cell.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace orlavo::cli {

class TextTable {
  public:
    explicit TextTable(std::vector<std::string> header);

    // A row with fewer cells than the header leaves the rest empty; control characters in a cell
    // show as "?".
    void addRow(std::vector<std::string> cells);

    // Every row on its own line, columns two blanks apart; the last column is not padded.
    std::string render() const;

    // The same fitted into `maxWidth` columns (0: no limit): the `shrinkable` columns give up
    // width, the widest first, down to kMinShrunkWidth each, their longer cells cut with "…";
    // other columns keep their cells whole. `paint` (row 0 is the header) may wrap a cell, padded
    // already, in terminal colours.
    static constexpr std::size_t kMinShrunkWidth = 8;
    using Painter =
        std::function<std::string(std::size_t row, std::size_t column, const std::string& cell)>;
    std::string render(std::size_t maxWidth, const std::vector<std::size_t>& shrinkable,
                       const Painter& paint = {}) const;

  private:
    std::vector<std::vector<std::string>> rows_;
};

// The width of UTF-8 text in characters (code points), which is what a terminal pads by for the
// scripts of phone numbers and names.
std::size_t displayWidth(const std::string& text);

// `text` cut to at most `width` characters, its last one "…" when something was cut.
std::string shortened(const std::string& text, std::size_t width);

}  // namespace orlavo::cli
