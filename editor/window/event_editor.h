// The event editor: a full-screen sheet over the main window with the action page and the
// schedule page, tabs at the bottom, Done on the left soft key and a menu (Add recipient, Test
// run, Cancel) on the right. The pages bind to the widget-free forms of editor/model, which decide
// every rule; the sheet edits a working copy that reaches the caller's record only on Done.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <functional>
#include <optional>

#include "core/orv_item.h"
#include "editor/model/action_form.h"
#include "editor/model/schedule_form.h"
#include "editor/model/sheet_state.h"
#include "editor/window/editor_context.h"
#include "platform/ui/full_screen_dialog.h"

namespace orlavo::editor {

inline constexpr int kCmdAddRecipient = 30022;
inline constexpr int kCmdEditorTestRun = 30021;

class EventEditor : public ceui::FullScreenDialog {
    Q_OBJECT

  public:
    EventEditor(QWidget* owner, EditorContext& context, const ORVItem& record);

    // The record as the pages last stored it.
    const ORVItem& workingCopy() const { return working_; }
    // Whether the schedule page was ever in front (only then does it store).
    bool scheduleShown() const { return scheduleShown_; }

    QTabWidget* tabs() const { return tabs_; }
    // A control by its number (its object name); nullptr when the sheet has none.
    QWidget* control(int id) const;
    QMenu* menu() const { return menu_; }
    // How many times a page was laid out again after a size change (not the first size).
    int relayouts() const { return relayouts_; }

    // The main window's answer to a test run of the working copy.
    std::function<void(const ORVItem&)> testRunRequest;
    // Runs the warning and file dialogs; exec() when not set. Tests answer them with it.
    std::function<int(QDialog&)> execDialog;
    // Picks a file for a browse button; nullopt when cancelled. Unset: nothing is picked.
    std::function<std::optional<std::u16string>(std::u16string_view current)> browseFile;

  protected:
    bool onCommand(int command) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildActionPage(QWidget* page);
    void buildSchedulePage(QWidget* page);
    void loadActionWidgets();
    void readActionWidgets();
    void showActionControls();
    void loadScheduleWidgets();
    void readScheduleWidgets();
    void showScheduleControls();
    void actionChosen(int position);
    void pageChanged(int index);
    void setAddRecipientState();
    void pickContact();
    void browse(QLineEdit* field);
    bool acceptEdits();
    void testRun();
    void bounce(const ValidationFailure& failure);
    void storeActionPage(bool testRun);
    int runDialog(QDialog& dialog);
    QString messageText(const ValidationFailure& failure) const;
    template <typename W>
    W* make(QWidget* parent, int id);

    EditorContext& context_;
    ORVItem working_;
    ActionForm action_;
    ScheduleForm schedule_;
    SheetState sheet_;
    bool scheduleShown_ = false;
    QSize lastSize_;
    int relayouts_ = 0;

    QTabWidget* tabs_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* addRecipient_ = nullptr;

    // Action page.
    QComboBox* actionList_ = nullptr;
    QCheckBox* disabled_ = nullptr;
    QLineEdit* number_ = nullptr;
    QPlainTextEdit* smsText_ = nullptr;
    QCheckBox* confirm_ = nullptr;
    QComboBox* reason_ = nullptr;
    QComboBox* delay_ = nullptr;
    QRadioButton* options_[3] = {};
    QRadioButton* volume_[3] = {};
    QSlider* deviceSlider_ = nullptr;
    QSlider* ringerSlider_ = nullptr;
    QLineEdit* program_ = nullptr;
    QLineEdit* parameters_ = nullptr;

    // Schedule page.
    QComboBox* occurs_ = nullptr;
    QTimeEdit* time_ = nullptr;
    QComboBox* repeatDays_ = nullptr;
    QComboBox* repeatWeeks_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QDateEdit* date_ = nullptr;
    QDateEdit* startDate_ = nullptr;
    QDateEdit* yearlyDate_ = nullptr;
    QCheckBox* days_[7] = {};
    QCheckBox* months_[12] = {};
    QComboBox* monthlyType_ = nullptr;
    QComboBox* monthDay_ = nullptr;
    QComboBox* workday_ = nullptr;
    QComboBox* weekendDay_ = nullptr;
    QComboBox* weekOrdinal_ = nullptr;
    QComboBox* weekday_ = nullptr;
};

// Opens the editor on `record` and runs it with `exec` (QDialog::exec when empty). 1 when Done
// was accepted: the fields the pages edit are in `record`, its run state untouched; 2 cancelled.
int editEvent(
    QWidget* owner, EditorContext& context, ORVItem& record,
    const std::function<void(const ORVItem&)>& testRunRequest,
    const std::function<int(QDialog&)>& exec,
    const std::function<std::optional<std::u16string>(std::u16string_view)>& browseFile = {});

}  // namespace orlavo::editor
