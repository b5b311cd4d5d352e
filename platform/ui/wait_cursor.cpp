/*
 * Pushes the wait cursor onto the GUI application's override-cursor stack and pops it once per
 * instance, so nested instances stack.
 */
#include "platform/ui/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ceui {

WaitCursor::WaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    shown_ = true;
}

void WaitCursor::release() {
    if (!shown_) return;
    shown_ = false;
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace ceui
