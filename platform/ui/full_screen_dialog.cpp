/*
 * Builds the frameless modal dialog: a content widget stretched above a soft-key bar, with no
 * margins or spacing, sized to cover the owner's window. A soft-key command goes first to
 * onCommand and ends the dialog with that command only when onCommand returns false. The size is
 * fitted again each time the dialog is shown.
 */
#include "platform/ui/full_screen_dialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace ceui {

FullScreenDialog::FullScreenDialog(QWidget* owner, QSize screen)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), screen_(screen) {
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("DialogContent"));
    softKeys_ = new SoftKeyBar(this);
    layout->addWidget(content_, 1);
    layout->addWidget(softKeys_);
    // done(command) makes exec() return the command number, e.g. kCommandOk (1) from a key set to
    // it.
    connect(softKeys_, &SoftKeyBar::commandTriggered, this, [this](int command) {
        if (!onCommand(command)) done(command);
    });
    fitToScreen();
}

bool FullScreenDialog::onCommand(int) {
    return false;
}

void FullScreenDialog::reject() {
    done(kCommandCancel);
}

void FullScreenDialog::fitToScreen() {
    QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (owner != nullptr) {
        setGeometry(QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()));
    } else if (screen_.isValid() && !screen_.isEmpty()) {
        setGeometry(QRect(QPoint(0, 0), screen_));
    } else if (QScreen* primary = QGuiApplication::primaryScreen()) {
        setGeometry(primary->availableGeometry());
    }
}

void FullScreenDialog::showEvent(QShowEvent* event) {
    fitToScreen();
    QDialog::showEvent(event);
}

}  // namespace ceui
