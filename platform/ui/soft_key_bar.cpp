/*
 * Builds the two-key bar and turns clicks, F1 and F2, and choices from a key's menu into
 * commandTriggered with the command number; Shift+F1 and Help emit helpRequested. Each key holds
 * either a command or a menu, since setCommand and setMenu clear the key first. Commands travel in
 * QAction data, written by addCommand and read by commandOf, so a command number must be
 * non-negative to be emitted.
 */
#include "platform/ui/soft_key_bar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>

namespace ceui {

QAction* addCommand(QMenu* menu, const QString& text, int command) {
    QAction* action = menu->addAction(text);
    action->setData(command);
    return action;
}

// -1 for a null action, a separator, a submenu's action, or data that is not an int; press and
// onMenuTriggered ignore negatives.
int commandOf(const QAction* action) {
    if (action == nullptr || action->isSeparator() || action->menu() != nullptr) return -1;
    bool ok = false;
    const int command = action->data().toInt(&ok);
    return ok ? command : -1;
}

// Searches depth-first, taking submenus in place, and returns the first action with the command.
QAction* findCommand(const QMenu* menu, int command) {
    if (menu == nullptr) return nullptr;
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (QAction* found = findCommand(sub, command)) return found;
        } else if (commandOf(action) == command) {
            return action;
        }
    }
    return nullptr;
}

SoftKeyBar::SoftKeyBar(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("SoftKeyBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Both buttons expand alike, so each takes half the bar; having no focus policy, they never
    // take focus from the dialog's content.
    for (Key* k : {&left_, &right_}) {
        k->button = new QToolButton(this);
        k->button->setAutoRaise(true);
        k->button->setFocusPolicy(Qt::NoFocus);
        k->button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        k->button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        k->button->setStyleSheet(QStringLiteral(
            "QToolButton { color: white; border: none; font-weight: bold; padding: 0 6px; }"
            "QToolButton:pressed { background: rgba(255, 255, 255, 60); }"
            "QToolButton:disabled { color: rgba(255, 255, 255, 110); }"));
        layout->addWidget(k->button);
    }
    left_.button->setObjectName(QStringLiteral("SoftKeyLeft"));
    right_.button->setObjectName(QStringLiteral("SoftKeyRight"));
    connect(left_.button, &QToolButton::clicked, this, [this] { press(SoftKey::Left); });
    connect(right_.button, &QToolButton::clicked, this, [this] { press(SoftKey::Right); });

    // The shortcuts sit on the window with WindowShortcut context, so F1 and F2 work wherever the
    // focus is in it; without a window they sit on the bar itself.
    QWidget* target = window != nullptr ? window : this;
    auto shortcut = [this, target](const QKeySequence& keys, auto&& run) {
        auto* s = new QShortcut(keys, target);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, run);
    };
    shortcut(QKeySequence(Qt::Key_F1), [this] { press(SoftKey::Left); });
    shortcut(QKeySequence(Qt::Key_F2), [this] { press(SoftKey::Right); });
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), [this] { emit helpRequested(); });
    shortcut(QKeySequence(Qt::Key_Help), [this] { emit helpRequested(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SoftKeyBar::setCommand(SoftKey which, const QString& text, int command) {
    clearKey(which);
    Key& k = key(which);
    k.command = command;
    k.button->setText(text);
}

void SoftKeyBar::setMenu(SoftKey which, const QString& text, QMenu* menu) {
    clearKey(which);
    Key& k = key(which);
    k.menu = menu;
    k.button->setText(text);
    if (menu != nullptr) {
        // UniqueConnection keeps a menu that is set twice from emitting each command twice.
        connect(menu, &QMenu::triggered, this, &SoftKeyBar::onMenuTriggered, Qt::UniqueConnection);
    }
}

void SoftKeyBar::clearKey(SoftKey which) {
    Key& k = key(which);
    // Disconnects so a menu no longer on the key stops emitting commands through the bar.
    if (k.menu) disconnect(k.menu, &QMenu::triggered, this, &SoftKeyBar::onMenuTriggered);
    k.menu = nullptr;
    k.command = -1;
    k.button->setText(QString());
}

// Changes only the label; the key's command or menu stays.
void SoftKeyBar::setKeyText(SoftKey which, const QString& text) {
    key(which).button->setText(text);
}

void SoftKeyBar::setKeyEnabled(SoftKey which, bool enabled) {
    key(which).button->setEnabled(enabled);
}

QString SoftKeyBar::keyText(SoftKey which) const {
    return key(which).button->text();
}
bool SoftKeyBar::keyEnabled(SoftKey which) const {
    return key(which).button->isEnabled();
}
int SoftKeyBar::keyCommand(SoftKey which) const {
    return key(which).command;
}
QMenu* SoftKeyBar::keyMenu(SoftKey which) const {
    return key(which).menu;
}
QToolButton* SoftKeyBar::button(SoftKey which) const {
    return key(which).button;
}

void SoftKeyBar::press(SoftKey which) {
    const Key& k = key(which);
    // A disabled key ignores its shortcut as well as clicks.
    if (!k.button->isEnabled()) return;
    if (k.menu) {
        // The menu rises from the key's outer bottom corner, as the phone's soft-key menus do.
        const QSize size = k.menu->sizeHint();
        const QPoint corner = which == SoftKey::Left
                                  ? k.button->mapToGlobal(QPoint(0, 0))
                                  : k.button->mapToGlobal(QPoint(k.button->width(), 0));
        // The menu's bottom edge meets the key's top edge, aligned to the key's outer side: a
        // right key whose top-right corner is at (240, 300) with a 100 x 80 menu pops the menu at
        // (140, 220).
        const int x = which == SoftKey::Left ? corner.x() : corner.x() - size.width();
        k.menu->popup(QPoint(x, corner.y() - size.height()));
    } else if (k.command >= 0) {
        emit commandTriggered(k.command);
    }
}

QSize SoftKeyBar::sizeHint() const {
    // Twice the font's line height, whatever the layout asks for.
    const int height = fontMetrics().height() * 2;
    return {QWidget::sizeHint().width(), height};
}

void SoftKeyBar::onMenuTriggered(QAction* action) {
    const int command = commandOf(action);
    // Actions whose commandOf is -1 emit nothing.
    if (command >= 0) emit commandTriggered(command);
}

void SoftKeyBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A vertical gradient, a dark line along the top edge, and a divider at the middle spanning
    // the middle half of the height.
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0.0, QColor(0x4a, 0x5c, 0x78));
    fill.setColorAt(1.0, QColor(0x26, 0x32, 0x45));
    painter.fillRect(rect(), fill);
    painter.setPen(QColor(0x1a, 0x22, 0x30));
    painter.drawLine(0, 0, width(), 0);
    // A thin divider between the two keys.
    painter.setPen(QColor(255, 255, 255, 70));
    const int middle = width() / 2;
    painter.drawLine(middle, height() / 4, middle, height() * 3 / 4);
}

}  // namespace ceui
