// The phone's full-screen dialog: a modal dialog that covers the whole screen (the owner's
// window, which is the screen on this device) with its content above its own soft-key bar. A
// soft key's command closes the dialog with that command as its result unless the dialog
// handles it first (onCommand); Escape closes it with kCommandCancel.
#pragma once

#include <QDialog>
#include <QSize>

#include "platform/ui/soft_key_bar.h"

namespace ceui {

// The platform's command numbers of a dialog's ending.
inline constexpr int kCommandOk = 1;
inline constexpr int kCommandCancel = 2;

class FullScreenDialog : public QDialog {
    Q_OBJECT

  public:
    // Covers `owner`'s top-level window; without an owner, `screen` (the device's screen size)
    // or, when that is empty too, the primary screen's available area.
    explicit FullScreenDialog(QWidget* owner, QSize screen = {});

    // The area above the soft-key bar; give it a layout and the dialog's controls.
    QWidget* content() const { return content_; }
    SoftKeyBar* softKeys() const { return softKeys_; }

    // Fills the owner's window again (after the owner was resized, as on a rotation).
    void fitToScreen();

    // Escape and the window's close end the dialog with kCommandCancel, as the platform's cancel.
    void reject() override;

  protected:
    // A soft key's command, before the default (closing with it). Answer true when handled.
    virtual bool onCommand(int command);

    void showEvent(QShowEvent* event) override;

  private:
    QSize screen_;
    QWidget* content_ = nullptr;
    SoftKeyBar* softKeys_ = nullptr;
};

}  // namespace ceui
