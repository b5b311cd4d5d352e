// The list view of the events: single selection, a single tap activates a row, press and hold
// (or a right click) asks for the Action popup at that point, and an empty list shows the hint
// centred and word-wrapped.
#pragma once

#include <QListView>
#include <QPoint>
#include <QString>
#include <QTimer>

namespace orlavo::editor {

class EventListView : public QListView {
    Q_OBJECT

  public:
    explicit EventListView(QWidget* parent = nullptr);

    // Shown while the list has no rows; empty for none.
    void setHint(const QString& hint) { hint_ = hint; }
    const QString& hint() const { return hint_; }

  signals:
    void holdRequested(QPoint globalPos);
    void rowTapped(int row);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QString hint_;
    QTimer hold_;
    QPoint pressAt_;
    bool held_ = false;
};

}  // namespace orlavo::editor
