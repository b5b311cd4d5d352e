/*
 * Paints each event row under the controller's access, after checking that the row is still
 * listed; a row that is not listed asks for a refresh instead of being drawn. The fonts and row
 * height are fixed at construction from the application font, so all rows have one height. The
 * action picture on the left and the state mark at the lower right narrow the two text rectangles
 * between them.
 */
#include "editor/window/event_row_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include "core/storage_list.h"
#include "editor/model/row_look.h"
#include "editor/window/event_list_model.h"

namespace orlavo::editor {

namespace {

QFont tahoma(int pixelHeight, int weight, bool italic) {
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    // The pixel size is kept at 1 or more, so a very small application font still gives a usable
    // font.
    font.setPixelSize(std::max(1, pixelHeight));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    return font;
}

// The selected row's gradient ends from the highlight colour: three quarters of each channel, and
// two thirds of the way to white.
QColor darkEnd(const QColor& c) {
    // For example, a highlight of (0, 120, 215) gives a gradient from (0, 90, 161) to (85, 165,
    // 228); the integer division rounds down.
    return QColor(c.red() * 3 / 4, c.green() * 3 / 4, c.blue() * 3 / 4);
}
QColor lightEnd(const QColor& c) {
    return QColor((2 * c.red() + 255) / 3, (2 * c.green() + 255) / 3, (2 * c.blue() + 255) / 3);
}

}  // namespace

EventRowDelegate::EventRowDelegate(const EditorContext& context, ListController& controller,
                                   Pictures& pictures, QObject* parent)
    : QStyledItemDelegate(parent), context_(context), controller_(controller), pictures_(pictures) {
    // One pixel under the application font's line height. The row then holds two bold lines plus 6
    // scaled pixels of padding.
    const int height = QFontMetrics(QApplication::font()).height() - 1;
    normal_ = tahoma(height, 400, false);
    italic_ = tahoma(height, 400, true);
    bold_ = tahoma(height, 700, false);
    rowHeight_ = 2 * QFontMetrics(bold_).height() + context_.scale(6);
}

QSize EventRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight_};
}

void EventRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const auto* event =
        static_cast<const ORVItem*>(index.data(EventListModel::kEventRole).value<void*>());
    if (event == nullptr) return;
    // The access is held until paint returns, so the change listener cannot write a run state into
    // the event while it is being drawn.
    const auto access = controller_.access();
    // An unlisted row is left blank and the owner is asked to rebuild. Without a listener, nothing
    // else happens.
    if (!controller_.rowStillListed(access, index.row())) {
        if (refreshRequested) refreshRequested();
        return;
    }
    // A single clock reading serves the text look and the state mark, so both judge the event at
    // the same instant.
    const ce::FileTime now = context_.device.clock().localNow();
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QRect rect = option.rect;
    const QPalette& palette = option.palette;
    const QColor grey = palette.color(QPalette::Disabled, QPalette::WindowText);
    const QColor window = palette.color(QPalette::Base);

    // Saved only after the early returns, so every save meets the restore at the end.
    painter->save();
    const RowText look = rowText(*event, now);
    QColor textColour = palette.color(QPalette::Text);
    if (selected) {
        const QColor highlight = palette.color(QPalette::Highlight);
        QLinearGradient fill(rect.topLeft(), rect.topRight());
        fill.setColorAt(0, darkEnd(highlight));
        fill.setColorAt(1, lightEnd(highlight));
        painter->fillRect(rect, fill);
        textColour = palette.color(QPalette::HighlightedText);
    } else if (look.grey) {
        textColour = grey;
    }

    // The separator: grey at both ends, the window colour in the middle.
    const QRect bottomLine(rect.left(), rect.bottom(), rect.width(), 1);
    QLinearGradient separator(rect.left(), 0, rect.right(), 0);
    separator.setColorAt(0, grey);
    separator.setColorAt(0.5, window);
    separator.setColorAt(1, grey);
    painter->fillRect(bottomLine, separator);

    const int cls = context_.screenClass();
    int textLeft = rect.left();
    const ActionPictures action = actionPictures(*event);
    const int pictureNumber = selected ? action.selected : action.normal;
    // Picture number 0 means the action has no picture, and the text then starts at the row's left
    // edge.
    if (pictureNumber != 0) {
        const int side = actionPictureSize(cls);
        const QPixmap& picture = pictures_.picture(pictureNumber, QSize(side, side));
        const int x = rect.left() + context_.scale(2) + 1;
        if (!picture.isNull()) {
            painter->drawPixmap(x, rect.top() + (rect.height() - side) / 2, picture);
        }
        // The text starts past the picture plus a 2-pixel scaled gap on each side even when the
        // pixmap failed to load, so the text lines up from row to row.
        textLeft = rect.left() + side + 2 * context_.scale(2) + 1;
    }

    int lowerRight = rect.right();
    const StateMark mark = stateMark(*event, now);
    if (mark != StateMark::kNone) {
        const MarkSize size = stateMarkSize(cls);
        const QPixmap& picture =
            pictures_.picture(stateMarkPicture(mark, 0), QSize(size.width, size.height));
        const int lowerTop = rect.top() + rect.height() / 2;
        const int x = rect.right() - context_.scale(2) - size.width;
        if (!picture.isNull()) {
            painter->drawPixmap(x, lowerTop + (rect.height() / 2 - size.height) / 2, picture);
        }
        // Only the occurrence line stops 3 scaled pixels before the mark; the action line above
        // still runs to the right edge.
        lowerRight = rect.right() - size.width - context_.scale(3);
    }

    const int left = textLeft + context_.scale(4);
    const int middle = rect.top() + rect.height() / 2;
    const QRect upper(QPoint(left, rect.top() + context_.scale(2)), QPoint(rect.right(), middle));
    const QRect lower(QPoint(left, middle), QPoint(lowerRight, rect.bottom() - context_.scale(2)));
    const QString action_ = QString::fromStdU16String(actionSummary(*event, context_.summaries));
    const ce::FileTime next =
        context_.nextOccurrence ? context_.nextOccurrence(*event) : ce::kNoTime;
    const QString occurs =
        QString::fromStdU16String(occurrenceSummary(*event, next, context_.summaries));

    painter->setPen(textColour);
    const QFont& upperFont = look.bold ? bold_ : italic_;
    painter->setFont(upperFont);
    // Each line is elided with the metrics of the font it is drawn in, so the ellipsis falls
    // exactly where the drawn text is cut.
    painter->drawText(upper, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(upperFont).elidedText(action_, Qt::ElideRight, upper.width()));
    painter->setFont(normal_);
    painter->drawText(lower, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(normal_).elidedText(occurs, Qt::ElideRight, lower.width()));
    painter->restore();
}

}  // namespace orlavo::editor
