/*
 * A full-screen file picker that mirrors a FileBrowser, which holds the folder, its entries, the
 * selected row and the ancestor chain. Every move (a tap, a key, the Up soft key or an ancestor
 * picked in the drop-down) asks the browser first. When the browser reports a change, relist
 * rebuilds the list, the ancestor tree, the path button and the Up key. Choosing a file keeps the
 * browser's chosen path and closes with OK. selectFile primes the browser from the field text,
 * runs the dialog and returns that path or nullopt.
 */
#include "editor/window/file_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

#include "platform/ui/wait_cursor.h"

namespace orlavo::editor {
namespace {

QString q(std::u16string_view text) {
    // The length is passed along, so the view needs no terminator.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QFont boldOf(const QFont& font) {
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    return bold;
}

// The path button: the folder picture, the current folder's name in bold (with an ellipsis when
// it does not fit) and the drop-down arrow at its right, drawn pressed while the drop-down is open.
class PathButton : public QAbstractButton {
  public:
    PathButton(QWidget* parent, EditorContext& context)
        : QAbstractButton(parent), context_(context) {
        setObjectName(QStringLiteral("1006"));
        setFont(boldOf(font()));
        // With no focus of its own, the button leaves the keyboard with the list, whose filtered
        // keys drive the navigation.
        setFocusPolicy(Qt::NoFocus);
    }
    void setName(const QString& name) {
        name_ = name;
        setAccessibleName(name);
        update();
    }
    const QString& name() const { return name_; }
    void setOpen(bool open) {
        open_ = open;
        update();
    }
    // As wide as the name and 40 logical pixels for the two pictures and the gaps.
    int wantedWidth() const {
        // Rounded up, or the name itself would be cut to an ellipsis.
        const int text =
            name_.isEmpty() ? 0 : qCeil(QFontMetricsF(font()).horizontalAdvance(name_)) + 1;
        // For example, a name 55.3 pixels wide takes 56 + 1 = 57, plus scale(40) for two 16-pixel
        // pictures and four 2-pixel gaps, which matches the layout in paintEvent.
        return text + context_.scale(40);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int picture = context_.scale(16);
        const int top = (height() - picture) / 2;
        const QRect frame = rect().adjusted(0, 0, -1, -1);
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(
            palette().color(isDown() || open_ ? QPalette::Midlight : QPalette::Button));
        painter.drawRect(frame);
        const int gap = context_.scale(2);
        QIcon(QStringLiteral(":/images/file_folder.svg"))
            .paint(&painter, QRect(gap, top, picture, picture));
        const QString arrow = open_ ? QStringLiteral(":/images/dropdown_arrow_pressed.svg")
                                    : QStringLiteral(":/images/dropdown_arrow.svg");
        QIcon(arrow).paint(&painter, QRect(width() - gap - picture, top, picture, picture));
        // The text box is the width left between the two pictures, each with a gap on both sides:
        // the full width less 4 gaps and 2 pictures.
        const QRect text(gap * 2 + picture, 0, width() - 4 * gap - 2 * picture, height());
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(name_, Qt::ElideRight, text.width()));
    }

  private:
    EditorContext& context_;
    QString name_;
    bool open_ = false;
};

// The drop-down's rows: indented by level, without the branch marks of a tree.
class AncestorTree : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

  protected:
    // An empty override drops the branch marks while the rows keep the indentation of their level.
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
};

}  // namespace

FileSelectDialog::FileSelectDialog(QWidget* owner, EditorContext& context, FileBrowser& browser)
    : ceui::FullScreenDialog(owner, QSize(context.screen.width, context.screen.height)),
      context_(context),
      browser_(browser) {
    setObjectName(QStringLiteral("105"));
    setWindowTitle(context.text(u"APP_NAME"));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // Indexed by entry kind; relist and rebuildAncestors pick each row's picture by this index.
    pictures_[static_cast<int>(EntryKind::Folder)] =
        QIcon(QStringLiteral(":/images/file_folder.svg"));
    pictures_[static_cast<int>(EntryKind::Program)] =
        QIcon(QStringLiteral(":/images/file_program.svg"));
    pictures_[static_cast<int>(EntryKind::Shortcut)] =
        QIcon(QStringLiteral(":/images/file_shortcut.svg"));
    pictures_[static_cast<int>(EntryKind::File)] = QIcon(QStringLiteral(":/images/file_other.svg"));

    // relist enables or disables Up according to whether the browser can go up.
    softKeys()->setCommand(ceui::SoftKey::Left, context.text(u"BTN_UP"), kCmdFolderUp);
    softKeys()->setCommand(ceui::SoftKey::Right, context.text(u"BTN_CANCEL"), ceui::kCommandCancel);

    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, context.scale(2), 0, 0);
    layout->setSpacing(context.scale(2));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(context.scale(2), 0, context.scale(2), 0);
    auto* button = new PathButton(content(), context);
    pathButton_ = button;
    row->addWidget(button);
    row->addStretch(1);
    layout->addLayout(row);
    list_ = new QListWidget(content());
    list_->setObjectName(QStringLiteral("1005"));
    list_->setIconSize(QSize(context.scale(16), context.scale(16)));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Middle elision keeps both the start of a long name and its extension in view.
    list_->setTextElideMode(Qt::ElideMiddle);
    list_->installEventFilter(this);
    layout->addWidget(list_, 1);
    // One tap enters a folder or chooses a file; the keys are handled in eventFilter.
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { activateRow(list_->row(item)); });

    // A Qt::Popup frame closes itself on a click outside, and eventFilter catches its Hide event.
    popup_ = new QFrame(this, Qt::Popup);
    popup_->setObjectName(QStringLiteral("AncestorPopup"));
    popup_->setFrameShape(QFrame::Box);
    auto* popupLayout = new QVBoxLayout(popup_);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    ancestors_ = new AncestorTree(popup_);
    ancestors_->setObjectName(QStringLiteral("AncestorList"));
    ancestors_->setHeaderHidden(true);
    ancestors_->setRootIsDecorated(false);
    ancestors_->setItemsExpandable(false);
    ancestors_->setIndentation(context.scale(8));
    ancestors_->setUniformRowHeights(true);
    ancestors_->setFrameShape(QFrame::NoFrame);
    ancestors_->setIconSize(QSize(context.scale(16), context.scale(16)));
    ancestors_->setFont(boldOf(font()));
    ancestors_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ancestors_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    popupLayout->addWidget(ancestors_);
    popup_->installEventFilter(this);
    // Hides the popup first, then moves the browser to the path stored in the row; the list is
    // rebuilt only when goTo succeeds. Both a click and an activation choose.
    const auto chooseAncestor = [this](QTreeWidgetItem* item) {
        popup_->hide();
        if (browser_.goTo(item->data(0, Qt::UserRole).toString().toStdU16String())) relist();
    };
    connect(ancestors_, &QTreeWidget::itemClicked, this, chooseAncestor);
    connect(ancestors_, &QTreeWidget::itemActivated, this, chooseAncestor);
    connect(pathButton_, &QAbstractButton::clicked, this, &FileSelectDialog::openAncestors);

    // The first listing runs in the constructor, so the browser must already be primed when the
    // dialog is built.
    relist();
    list_->setFocus();
}

void FileSelectDialog::relist() {
    ceui::WaitCursor wait;
    // Repainting is off while the rows are added, and the wait cursor stays up for the whole
    // listing.
    list_->setUpdatesEnabled(false);
    list_->clear();
    browser_.list(context_.device.root());
    for (const BrowserEntry& entry : browser_.entries()) {
        auto* item = new QListWidgetItem(pictures_[static_cast<int>(entry.kind)], q(entry.name));
        // An entry whose path would be too long for the fields is shown greyed and does nothing.
        if (!entry.reachable) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        list_->addItem(item);
    }
    // A negative selected row leaves no current row; otherwise the selected row is centred in
    // view.
    if (browser_.selectedRow() >= 0) {
        list_->setCurrentRow(browser_.selectedRow());
        list_->scrollToItem(list_->currentItem(), QAbstractItemView::PositionAtCenter);
    }
    list_->setUpdatesEnabled(true);
    rebuildAncestors();
    softKeys()->setKeyEnabled(ceui::SoftKey::Left, browser_.canGoUp());
}

void FileSelectDialog::rebuildAncestors() {
    ancestors_->clear();
    const auto rows = browser_.ancestors();
    QTreeWidgetItem* parent = nullptr;
    QTreeWidgetItem* current = nullptr;
    int widest = 0;
    const QFontMetrics metrics(ancestors_->font());
    // Each ancestor becomes the only child of the one before it, so the chain forms one path whose
    // last row, the current folder, is made current.
    for (const AncestorRow& row : rows) {
        auto* item =
            parent == nullptr ? new QTreeWidgetItem(ancestors_) : new QTreeWidgetItem(parent);
        item->setText(0, q(row.name));
        item->setIcon(0, pictures_[static_cast<int>(EntryKind::Folder)]);
        item->setData(0, Qt::UserRole, q(row.path));
        item->setSizeHint(0, QSize(-1, context_.scale(20)));
        // The name, the indent of its level, the picture and the row's margins.
        widest = std::max(widest, metrics.horizontalAdvance(q(row.name)) +
                                      context_.scale(8 * row.level + 20 + 16));
        parent = item;
        current = item;
    }
    ancestors_->expandAll();
    ancestors_->setCurrentItem(current);
    auto* button = static_cast<PathButton*>(pathButton_);
    // The button shows the last row's name only when there are at least two rows; with one row or
    // none it stays blank.
    button->setName(rows.size() > 1 ? q(rows.back().name) : QString());
    // Fitted before the popup is sized, so that the popup width uses the button's new width.
    fitPathButton();
    const int width = std::max({widest, pathButton_->width(), context_.scale(40)});
    // Two pixels are added for the 1-pixel layout margin on each side; the height is scale(20) per
    // row, so 3 rows give 3 * scale(20) + 2.
    popup_->setFixedSize(width + 2, static_cast<int>(rows.size()) * context_.scale(20) + 2);
}

void FileSelectDialog::fitPathButton() {
    auto* button = static_cast<PathButton*>(pathButton_);
    // The button may take the dialog width less 4 scaled pixels, never less than scale(40); when
    // narrower than it wants, it elides the name.
    const int room = std::max(context_.scale(40), width() - context_.scale(4));
    button->setFixedSize(std::min(button->wantedWidth(), room), context_.scale(20));
}

void FileSelectDialog::openAncestors() {
    static_cast<PathButton*>(pathButton_)->setOpen(true);
    // Placed just below the button's lower-left corner, in screen coordinates.
    popup_->move(pathButton_->mapToGlobal(QPoint(0, pathButton_->height())));
    popup_->show();
    ancestors_->setFocus();
}

void FileSelectDialog::activateRow(int row) {
    const auto activation = browser_.activate(row);
    // An activation that reports neither an entered folder nor a chosen file leaves the dialog as
    // it is.
    if (activation.entered) {
        relist();
    } else if (activation.chosen) {
        chosen_ = activation.chosen;
        done(ceui::kCommandOk);
    }
}

void FileSelectDialog::goUp() {
    if (browser_.goUp()) relist();
}

bool FileSelectDialog::onCommand(int command) {
    switch (command) {
        case kCmdFolderUp:
            goUp();
            return true;
        // OK activates the current row like Enter does, so it may enter a folder rather than close
        // the dialog.
        case ceui::kCommandOk:
            activateRow(list_->currentRow());
            return true;
        default:
            return false;
    }
}

bool FileSelectDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == popup_ && event->type() == QEvent::Hide) {
        // However the popup is hidden, by a choice or a click outside, the button loses its open
        // look.
        static_cast<PathButton*>(pathButton_)->setOpen(false);
    } else if (watched == list_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            // Left goes up one folder, and Right, Return and Enter activate the current row; these
            // keys are consumed, and all others reach the list.
            case Qt::Key_Left:
                goUp();
                return true;
            case Qt::Key_Right:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                activateRow(list_->currentRow());
                return true;
            default:
                break;
        }
    }
    return ceui::FullScreenDialog::eventFilter(watched, event);
}

void FileSelectDialog::resizeEvent(QResizeEvent* event) {
    ceui::FullScreenDialog::resizeEvent(event);
    // Refitted after every resize, since the button's room depends on the dialog width.
    fitPathButton();
}

std::optional<std::u16string> selectFile(QWidget* owner, EditorContext& context,
                                         FileBrowser& browser, std::u16string_view fieldText,
                                         const std::function<int(QDialog&)>& exec) {
    // Primed before the dialog exists, because the constructor lists at once.
    browser.startFrom(context.device.root(), fieldText);
    FileSelectDialog dialog(owner, context, browser);
    const int result = exec ? exec(dialog) : dialog.exec();
    // Any result other than OK, a cancel included, gives nullopt.
    if (result != ceui::kCommandOk) return std::nullopt;
    return dialog.chosen();
}

}  // namespace orlavo::editor
