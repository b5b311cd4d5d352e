/*
 * Turns raw mouse events into two signals. A press released on a row before the hold timer fires
 * is a tap, and a press kept still until it fires is a hold at the press point. A right click's
 * context menu is reported as a hold too. The hint is painted over the empty viewport after the
 * base painting.
 */
#include "editor/window/event_list_view.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace orlavo::editor {

namespace {
constexpr int kHoldMs = 600;  // how long a press lasts before it counts as tap-and-hold
}

EventListView::EventListView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("110"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    hold_.setSingleShot(true);
    hold_.setInterval(kHoldMs);
    connect(&hold_, &QTimer::timeout, this, [this] {
        // Marks the press as held, so the release that follows is not also taken as a tap.
        held_ = true;
        emit holdRequested(viewport()->mapToGlobal(pressAt_));
    });
}

void EventListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (model() == nullptr || model()->rowCount() > 0 || hint_.isEmpty()) return;
    QPainter painter(viewport());
    const QRect area = viewport()->rect().adjusted(10, 0, -10, 0);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    // The text is measured in the viewport less 10 pixels on each side, and that block is then
    // centred on the whole viewport, so the wrapped lines sit centred both ways.
    const QRect needed = painter.boundingRect(area, flags, hint_);
    QRect block(QPoint(0, 0), needed.size());
    block.moveCenter(viewport()->rect().center());
    painter.drawText(block, flags, hint_);
}

void EventListView::mousePressEvent(QMouseEvent* event) {
    held_ = false;
    if (event->button() == Qt::LeftButton) {
        pressAt_ = event->position().toPoint();
        hold_.start();
    }
    QListView::mousePressEvent(event);
}

void EventListView::mouseMoveEvent(QMouseEvent* event) {
    // Moving more than 8 pixels from the press point stops the hold (for example 5 right and 4
    // down is 9), so a drag is neither a hold nor a tap.
    if ((event->position().toPoint() - pressAt_).manhattanLength() > 8) hold_.stop();
    QListView::mouseMoveEvent(event);
}

void EventListView::mouseReleaseEvent(QMouseEvent* event) {
    // A tap needs the timer still running at release. Once the timer has fired or a move has
    // stopped it, the release emits nothing.
    const bool wasTap = hold_.isActive() && !held_;
    hold_.stop();
    QListView::mouseReleaseEvent(event);
    if (wasTap && event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) emit rowTapped(index.row());
    }
}

void EventListView::contextMenuEvent(QContextMenuEvent* event) {
    emit holdRequested(event->globalPos());
}

}  // namespace orlavo::editor
