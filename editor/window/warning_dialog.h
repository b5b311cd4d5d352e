// The warning shown once per risky action when it is stored: the message in bold and a box that
// turns this warning off for good. Done with the box ticked writes 0 to the action's warning
// value; closing any other way writes nothing. It never stops the storing.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <cstdint>

#include "editor/window/editor_context.h"
#include "platform/ui/full_screen_dialog.h"

namespace orlavo::editor {

inline constexpr int kCmdWarningDone = 30789;

class WarningDialog : public ceui::FullScreenDialog {
    Q_OBJECT

  public:
    WarningDialog(QWidget* owner, EditorContext& context, std::uint16_t actionCode);
    QCheckBox* dontShowAgain() const { return check_; }
    QLabel* message() const { return message_; }

  protected:
    bool onCommand(int command) override;

  private:
    EditorContext& context_;
    std::uint16_t actionCode_;
    QLabel* message_ = nullptr;
    QCheckBox* check_ = nullptr;
};

// The message key of an action's warning; empty for an action without one.
std::u16string_view warningMessageKey(std::uint16_t actionCode);

}  // namespace orlavo::editor
