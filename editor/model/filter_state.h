// The filter dialog's nine check boxes: which action types the list shows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/orv_list.h"

namespace orlavo::editor {

struct FilterBox {
    int id;                   // the control's number
    std::u16string_view key;  // its text
    std::uint16_t actionType;
    bool ORVList::View::*flag;  // the view flag it edits
};

// Top to bottom as the dialog shows them.
extern const std::array<FilterBox, 9> kFilterBoxes;

class FilterState {
  public:
    // The boxes start from the view's flags.
    explicit FilterState(const ORVList::View& view);

    bool checked(std::size_t box) const { return checked_.at(box); }
    void setChecked(std::size_t box, bool checked) { checked_.at(box) = checked; }

    // Done: the view with the nine flags from the boxes, everything else as it was.
    ORVList::View applied(ORVList::View view) const;

  private:
    std::array<bool, 9> checked_{};
};

}  // namespace orlavo::editor
