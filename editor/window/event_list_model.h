// The event list as Qt's list views see it: one row per row of the list controller, each
// carrying its event. The model only reports; the controller changes the rows, and the window
// resets the model afterwards.
#pragma once

#include <QAbstractListModel>

#include "editor/model/list_controller.h"

namespace orlavo::editor {

class EventListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    // The event of a row, as a pointer (ORVItem*) in this role.
    static constexpr int kEventRole = Qt::UserRole + 1;

    explicit EventListModel(ListController& controller, QObject* parent = nullptr)
        : QAbstractListModel(parent), controller_(controller) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The rows changed: views draw them again from the controller.
    void reload();
    // The events changed in place (run states): every row is drawn again.
    void redraw();

  private:
    ListController& controller_;
};

}  // namespace orlavo::editor
