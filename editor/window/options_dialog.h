// The options sheet: the general page (outdated events, notification and its sound, SIM
// unlocking and its PIN) and the SMS page (the sending method), at the bottom as tabs. Done
// checks and stores the general page, then the SMS page if it was shown; Cancel stores nothing.
// The PIN is never shown: both edits start empty, with a note when a PIN is stored.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <array>

#include "editor/model/options_pages.h"
#include "editor/window/editor_context.h"
#include "platform/ui/full_screen_dialog.h"

namespace orlavo::editor {

class OptionsDialog : public ceui::FullScreenDialog {
    Q_OBJECT

  public:
    OptionsDialog(QWidget* owner, const EditorContext& context);
    ~OptionsDialog() override;

    QTabWidget* tabs() const { return tabs_; }

  protected:
    bool onCommand(int command) override;

  private:
    QWidget* makeGeneralPage();
    QWidget* makeSmsPage();
    // Copies the controls into the page state; false (after the message) when Done must not close.
    bool acceptGeneral();

    const EditorContext& context_;
    GeneralOptions general_;
    SmsOptions sms_;
    bool smsShown_ = false;
    QTabWidget* tabs_ = nullptr;
    QCheckBox* deleteOutdated_ = nullptr;
    QCheckBox* notify_ = nullptr;
    QComboBox* soundType_ = nullptr;
    QCheckBox* simUnlock_ = nullptr;
    QLineEdit* pin_ = nullptr;
    QLineEdit* confirm_ = nullptr;
    std::array<QRadioButton*, 3> methods_{};
};

}  // namespace orlavo::editor
