/*
 * Builds the warning from the action code: a bold, word-wrapped message chosen by the code sits at
 * the top, and the turn-off box sits at the bottom. Done is the only soft key. onCommand calls
 * turnWarningOff only for Done with the box ticked, and returns false only for Done and Cancel.
 */
#include "editor/window/warning_dialog.h"

#include <QVBoxLayout>

#include "core/orv_item.h"
#include "core/settings.h"

namespace orlavo::editor {

// Only these five action codes have a warning; any other code yields an empty view.
std::u16string_view warningMessageKey(std::uint16_t actionCode) {
    switch (actionCode) {
        case CALL_FORWARD:
            return u"MSG_WARNING_CF";
        case SEND_SMS:
            return u"MSG_WARNING_SMS";
        case FLIGHT_MODE:
            return u"MSG_WARNING_FM";
        case GPRS_OFF:
            return u"MSG_WARNING_GPRSOFF";
        case SWITCH_WIFI:
            return u"MSG_WARNING_WIFI";
        default:
            return {};
    }
}

WarningDialog::WarningDialog(QWidget* owner, EditorContext& context, std::uint16_t actionCode)
    : ceui::FullScreenDialog(owner, QSize(context.screen.width, context.screen.height)),
      context_(context),
      actionCode_(actionCode) {
    setObjectName(QStringLiteral("112"));
    setWindowTitle(context.text(u"MSG_WARNING_CAPTION"));
    softKeys()->setCommand(ceui::SoftKey::Left, context.text(u"BTN_DONE"), kCmdWarningDone);
    // Clearing the right key leaves Done as the only soft key.
    softKeys()->clearKey(ceui::SoftKey::Right);

    const int margin = 8;  // half of the 16 device pixels around the texts
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(margin, margin, margin, margin);
    message_ = new QLabel(context.text(warningMessageKey(actionCode)), content());
    message_->setObjectName(QStringLiteral("2676"));
    message_->setWordWrap(true);
    QFont bold = message_->font();
    bold.setBold(true);
    message_->setFont(bold);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(message_);
    // The stretch keeps the message at the top and pushes the check box to the bottom of the page.
    layout->addStretch(1);
    check_ = new QCheckBox(context.text(u"MSG_WARNING_CHECK"), content());
    check_->setObjectName(QStringLiteral("2677"));
    layout->addWidget(check_);
}

bool WarningDialog::onCommand(int command) {
    // Only Done looks at the box, so Cancel with it ticked writes nothing; when the registry
    // cannot be opened, the write is skipped as well.
    if (command == kCmdWarningDone && check_->isChecked()) {
        if (auto registry = context_.device.registry()) {
            // A value that cannot be written leaves the warning on; nothing to tell the user.
            (void)turnWarningOff(**registry, actionCode_);
        }
    }
    if (command != kCmdWarningDone && command != ceui::kCommandCancel) {
        return true;  // any other command is ignored
    }
    return false;
}

}  // namespace orlavo::editor
