// The filter dialog: nine check boxes, one per action type, that say which events the list
// shows. Done answers 1 with the new flags in view(); Cancel answers 2 and changes nothing.
#pragma once

#include <QCheckBox>
#include <array>

#include "core/orv_list.h"
#include "editor/model/filter_state.h"
#include "editor/window/editor_context.h"
#include "platform/ui/full_screen_dialog.h"

namespace orlavo::editor {

class FilterDialog : public ceui::FullScreenDialog {
    Q_OBJECT

  public:
    FilterDialog(QWidget* owner, const EditorContext& context, const ORVList::View& view);

    // The view with the boxes' states (after Done).
    const ORVList::View& view() const { return view_; }
    QCheckBox* box(std::size_t index) const { return boxes_.at(index); }

  protected:
    bool onCommand(int command) override;

  private:
    ORVList::View view_;
    FilterState state_;
    std::array<QCheckBox*, 9> boxes_{};
};

}  // namespace orlavo::editor
