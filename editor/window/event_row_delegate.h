// Paints one row of the event list: on a selected row a gradient from the dark to the light end
// of the highlight colour, a separator fading to the middle along the bottom line, the action
// picture at the left, the state mark at the lower right, the action summary above (bold for an
// enabled event that is not outdated, else italic) and the occurrence summary below, each on one
// line cut with an ellipsis; grey text for a disabled or outdated event and for a once or
// next-24-hours event whose occurrence is skipped.
#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <functional>

#include "editor/model/list_controller.h"
#include "editor/window/editor_context.h"
#include "editor/window/pictures.h"

namespace orlavo::editor {

class EventRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    // Rows are painted from the controller's list, under its lock: the change listener may copy a
    // run state into an event at any time.
    EventRowDelegate(const EditorContext& context, ListController& controller, Pictures& pictures,
                     QObject* parent = nullptr);

    // Called for a row whose event no longer passes the view filter; the row is then not drawn.
    std::function<void()> refreshRequested;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    int rowHeight() const { return rowHeight_; }
    const QFont& boldFont() const { return bold_; }

  private:
    const EditorContext& context_;
    ListController& controller_;
    Pictures& pictures_;
    QFont normal_;
    QFont italic_;
    QFont bold_;
    int rowHeight_ = 0;
};

}  // namespace orlavo::editor
