/*
 * Answers Qt's list views straight from the list controller's rows and keeps no copy of its own,
 * so reload and redraw only tell the views to ask again.
 */
#include "editor/window/event_list_model.h"

namespace orlavo::editor {

int EventListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(controller_.rows().count());
}

QVariant EventListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != kEventRole) return {};
    return QVariant::fromValue(static_cast<void*>(controller_.rows().event(index.row())));
}

void EventListModel::reload() {
    beginResetModel();
    endResetModel();
}

void EventListModel::redraw() {
    // Skipped when there are no rows, since index(-1) would not be a valid last index.
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
}

}  // namespace orlavo::editor
