// The phone's soft-key bar: the bottom strip of a window with two keys, left and right. A key
// either runs a command (its number goes out through commandTriggered) or pops a menu up above
// itself; the commands of that menu's entries, and of its submenus' entries, go out the same way
// when each entry carries its number as QAction::data (addCommand below). The hardware keys F1
// and F2 press the left and the right key while the window is active; Shift+F1 and the Help key
// ask for help, as the phone's help key does.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class QToolButton;

namespace ceui {

enum class SoftKey { Left, Right };

// Adds an entry to `menu` that carries `command` as its data; returns it for marks and states.
QAction* addCommand(QMenu* menu, const QString& text, int command);
// The command an entry carries; -1 for one without (separators, submenus).
int commandOf(const QAction* action);
// The entry of `menu` or of one of its submenus that carries `command`; nullptr when none does.
QAction* findCommand(const QMenu* menu, int command);

class SoftKeyBar : public QWidget {
    Q_OBJECT

  public:
    // Becomes the bottom strip of `window` (the caller puts it into the window's layout) and
    // takes F1, F2, Shift+F1 and Help on that window.
    explicit SoftKeyBar(QWidget* window);

    // The key runs `command` when pressed.
    void setCommand(SoftKey key, const QString& text, int command);
    // The key pops `menu` up when pressed; the bar does not own the menu.
    void setMenu(SoftKey key, const QString& text, QMenu* menu);
    // A key with neither a command nor a menu is blank and does nothing.
    void clearKey(SoftKey key);
    void setKeyText(SoftKey key, const QString& text);
    void setKeyEnabled(SoftKey key, bool enabled);

    QString keyText(SoftKey key) const;
    bool keyEnabled(SoftKey key) const;
    // The key's command; -1 when it has a menu or nothing.
    int keyCommand(SoftKey key) const;
    QMenu* keyMenu(SoftKey key) const;
    QToolButton* button(SoftKey key) const;

    // What a tap on the key or its hardware key does: nothing for a greyed or blank key, else the
    // command goes out, or the menu opens above the key (without blocking; see QMenu::popup).
    void press(SoftKey key);

    QSize sizeHint() const override;

  signals:
    void commandTriggered(int command);
    void helpRequested();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Key {
        QToolButton* button = nullptr;
        int command = -1;
        QPointer<QMenu> menu;
    };
    Key& key(SoftKey which) { return which == SoftKey::Left ? left_ : right_; }
    const Key& key(SoftKey which) const { return which == SoftKey::Left ? left_ : right_; }
    void onMenuTriggered(QAction* action);

    Key left_;
    Key right_;
};

}  // namespace ceui
