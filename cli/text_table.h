// A plain text table for readable output: a header row and columns padded to their widest cell.
#pragma once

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

  private:
    std::vector<std::vector<std::string>> rows_;
};

// The width of UTF-8 text in characters (code points), which is what a terminal pads by for the
// scripts of phone numbers and names.
std::size_t displayWidth(const std::string& text);

}  // namespace orlavo::cli
