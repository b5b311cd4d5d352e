// Records and times as JSON for scripts: every time is a local FILETIME as an integer, "none"
// (0x7FFFFFFFFFFFFFFF) is null, and an absent string is null.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/orv_item.h"
#include "platform/base/time.h"

namespace orlavo::cli {

// Objects keep their fields in the order they are added: the record's own field order.
using Json = nlohmann::ordered_json;

Json timeJson(ce::FileTime time);
Json stringJson(const std::optional<std::u16string>& text);

// Every persisted field of the record by its field name, in the record's order.
Json recordJson(const ORVItem& record);

// The document followed by a line break, indented for people who read it too.
void printJson(const Json& document);

// An array printed element by element, byte for byte as printJson prints the whole array, so that
// a large store never needs its whole document in memory at once.
class JsonArrayPrinter {
  public:
    JsonArrayPrinter() = default;
    JsonArrayPrinter(const JsonArrayPrinter&) = delete;
    JsonArrayPrinter& operator=(const JsonArrayPrinter&) = delete;

    void add(const Json& element);
    // Closes the array and ends the line.
    void finish();

  private:
    bool any_ = false;
};

}  // namespace orlavo::cli
