/*
 * Runs the full-screen dialog that edits one event on two tabbed pages, the action page at index 0
 * and the schedule page at index 1. The record is copied into `working_`, which loads the
 * `action_` and `schedule_` models. Each model is copied into its widgets by load*Widgets and read
 * back by read*Widgets, and show*Controls sets which controls are visible from id lists the models
 * return. Every id-bearing widget is made through make(), named with its decimal id, so
 * control(id) can find it again. On OK the models are validated and stored into `working_`, and
 * editEvent copies the edited fields back to the caller's record only when the dialog ends with
 * OK.
 */
#include "editor/window/event_editor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/module_folder.h"
#include "editor/model/picker_formats.h"
#include "editor/model/recipient_text.h"
#include "editor/window/warning_dialog.h"
#include "platform/ui/contact_chooser.h"
#include "platform/ui/message_box.h"

namespace orlavo::editor {
namespace {

namespace aid = action_ids;
namespace sid = schedule_ids;

// Short weekday names for the check boxes, Monday first; index i is bit i of the schedule's
// weekDays.
constexpr std::u16string_view kWeekdayKeys[] = {
    u"MIDDLE_MONDAY", u"MIDDLE_TUESDAY",  u"MIDDLE_WEDNESDAY", u"MIDDLE_THURSDAY",
    u"MIDDLE_FRIDAY", u"MIDDLE_SATURDAY", u"MIDDLE_SUNDAY"};
// Full weekday names for the weekday list, also Monday first.
constexpr std::u16string_view kDayNameKeys[] = {u"MONDAY", u"TUESDAY",  u"WEDNESDAY", u"THURSDAY",
                                                u"FRIDAY", u"SATURDAY", u"SUNDAY"};

QString q(std::u16string_view text) {
    return QString::fromStdU16String(std::u16string(text));
}
std::u16string u(const QString& text) {
    return text.toStdU16String();
}

// Widens each byte to one char16_t, which is right only for ASCII keys.
std::u16string key16(std::string_view key) {
    return std::u16string(key.begin(), key.end());
}

QDate toQDate(const CalendarDate& d) {
    return QDate(d.year, d.month, d.day);
}
CalendarDate fromQDate(QDate d) {
    return CalendarDate{d.year(), d.month(), d.day()};
}

// Keeps only the calendar date; readScheduleWidgets puts the loaded time of day back.
QDate dateOfFileTime(ce::FileTime ft) {
    const ce::SystemTime st = ce::fileTimeToSystemTime(ft);
    return QDate(st.year, st.month, st.day);
}

// How many items are added depends on commaEntries, which receives the entry count and the
// per-entry character limit.
void fillFromComma(QComboBox* list, std::u16string_view text, std::size_t count,
                   std::size_t maxChars) {
    for (const auto& entry : commaEntries(text, count, maxChars)) list->addItem(q(entry));
}

}  // namespace

// The object name is the decimal id, which is what control() searches for; two widgets with one id
// would leave control() finding only one of them.
template <typename W>
W* EventEditor::make(QWidget* parent, int id) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::number(id));
    return widget;
}

// Answers null when no child carries that id.
QWidget* EventEditor::control(int id) const {
    return findChild<QWidget*>(QString::number(id));
}

// `working_` is a copy, so the caller's record changes only through editEvent after OK.
EventEditor::EventEditor(QWidget* owner, EditorContext& context, const ORVItem& record)
    : ceui::FullScreenDialog(owner, QSize(context.screen.width, context.screen.height)),
      context_(context),
      working_(record) {
    setObjectName(QStringLiteral("EditEvent"));
    setWindowTitle(context.text(u"PAGE_EDIT_HEADER"));
    softKeys()->setCommand(ceui::SoftKey::Left, context.text(u"BTN_DONE"), ceui::kCommandOk);
    menu_ = new QMenu(this);
    addRecipient_ = ceui::addCommand(menu_, context.text(u"MENU_ADDRECIPIENT"), kCmdAddRecipient);
    menu_->addSeparator();
    ceui::addCommand(menu_, context.text(u"MENU_TEST_RUN"), kCmdEditorTestRun);
    ceui::addCommand(menu_, context.text(u"BTN_CANCEL"), ceui::kCommandCancel);
    softKeys()->setMenu(ceui::SoftKey::Right, context.text(u"BTN_MENU"), menu_);

    auto* outer = new QVBoxLayout(content());
    outer->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(content());
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->setDocumentMode(true);
    outer->addWidget(tabs_);
    // Tab order matters: pageChanged, bounce, onCommand and setAddRecipientState all take index 0
    // as the action page and index 1 as the schedule page.
    for (int page = 0; page < 2; ++page) {
        auto* scroll = new QScrollArea(tabs_);
        scroll->setObjectName(page == 0 ? QStringLiteral("1000") : QStringLiteral("113"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Pages scroll by lines of 12 logical pixels.
        scroll->verticalScrollBar()->setSingleStep(context.scale(12));
        auto* inner = new QWidget(scroll);
        scroll->setWidget(inner);
        if (page == 0) {
            buildActionPage(inner);
            tabs_->addTab(scroll, context.text(u"PAGE_MAIN"));
        } else {
            buildSchedulePage(inner);
            tabs_->addTab(scroll, context.text(u"PAGE_SCHEDULE"));
        }
    }

    // A list as wide as its longest entry would make the page wider than the screen: lists take
    // the width the page gives them and show their entries in full when they drop down.
    for (auto* list : findChildren<QComboBox*>()) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(1);
    }
    // The style's own group margins leave four day or month boxes too little room on a 240
    // pixel screen.
    for (auto* group : findChildren<QGroupBox*>()) {
        // Both groups, days and months, get the same tight scaled margins and spacing.
        const int inner = context_.scale(4);
        group->layout()->setContentsMargins(inner, inner, inner, inner);
        group->layout()->setSpacing(context_.scale(2));
    }

    // The models load from `working_` before any widget is filled, and visibility is set from the
    // loaded models. The tab signal is connected only after both tabs exist, so adding the first
    // tab does not run pageChanged during construction.
    action_.load(working_);
    schedule_.load(working_);
    loadActionWidgets();
    loadScheduleWidgets();
    showActionControls();
    showScheduleControls();
    connect(tabs_, &QTabWidget::currentChanged, this, &EventEditor::pageChanged);
    connect(softKeys(), &ceui::SoftKeyBar::helpRequested, this, [this] {
        // Help opens at the anchor of the page in front.
        const auto anchor = tabs_->currentIndex() == 0 ? std::u16string_view(u"#_Event_Edit_Dialog")
                                                       : std::u16string_view(u"#_Schedule");
        showHelp(context_.device, context_.texts.helpFileName() + std::u16string(anchor));
    });
    setAddRecipientState();
    actionList_->setFocus();
}

void EventEditor::buildActionPage(QWidget* page) {
    const int margin = context_.scale(6);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(context_.scale(4));
    const auto label = [&](int id, std::u16string_view key) {
        auto* l = make<QLabel>(page, id);
        l->setText(context_.text(key));
        layout->addWidget(l);
        return l;
    };
    // The field takes all spare width; the button is a scaled 24 wide and two pixels taller than
    // the field's preferred height.
    const auto withButton = [&](QWidget* field, int buttonId, const QString& picture) {
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        auto* button = make<QToolButton>(page, buttonId);
        button->setIcon(QIcon(picture));
        button->setFixedSize(context_.scale(24), field->sizeHint().height() + 2);
        row->addWidget(button);
        layout->addLayout(row);
        return button;
    };

    label(1009, u"DLG_ACTION");
    auto* top = new QHBoxLayout;
    actionList_ = make<QComboBox>(page, aid::kAction);
    // Entries follow kActionEntries, so a list index is the model's `position`.
    for (const auto& entry : kActionEntries) actionList_->addItem(context_.text(key16(entry.key)));
    actionList_->setMaxVisibleItems(10);
    top->addWidget(actionList_, 1);
    disabled_ = make<QCheckBox>(page, aid::kDisabled);
    disabled_->setText(context_.text(u"DLG_STATUS_OFF"));
    top->addWidget(disabled_);
    layout->addLayout(top);

    label(aid::kReasonLabel, u"DLG_CF_ACTION_STATIC");
    reason_ = make<QComboBox>(page, aid::kReason);
    layout->addWidget(reason_);

    auto* group = make<QGroupBox>(page, aid::kOptionGroup);
    auto* groupLayout = new QGridLayout(group);
    for (int i = 0; i < 3; ++i) {
        // The buttons get their text and grid place later, per action, in loadActionWidgets. A
        // toggle re-reads the widgets so that controls depending on the option, such as the
        // call-forward number, follow at once.
        options_[i] = make<QRadioButton>(group, aid::kOption1 + i);
        connect(options_[i], &QRadioButton::toggled, this, [this] {
            readActionWidgets();
            showActionControls();
        });
    }
    layout->addWidget(group);
    (void)groupLayout;

    label(aid::kNumberLabel, u"DLG_PHONE_STATIC");
    number_ = make<QLineEdit>(page, aid::kNumber);
    number_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    auto* contact =
        withButton(number_, aid::kContact, QStringLiteral(":/images/button_contact.svg"));
    connect(contact, &QToolButton::clicked, this, &EventEditor::pickContact);

    label(aid::kDelayLabel, u"DLG_CF_NOREPLY_AFTER");
    delay_ = make<QComboBox>(page, aid::kDelay);
    layout->addWidget(delay_);

    label(aid::kTextLabel, u"DLG_SMSTEXT_STATIC");
    smsText_ = make<QPlainTextEdit>(page, aid::kText);
    smsText_->setFixedHeight(4 * number_->sizeHint().height());
    layout->addWidget(smsText_);
    confirm_ = make<QCheckBox>(page, aid::kConfirm);
    confirm_->setText(context_.text(u"DLG_SMS_CONFIRMATION"));
    layout->addWidget(confirm_);

    auto* volume = make<QGroupBox>(page, aid::kVolumeGroup);
    volume->setTitle(context_.text(u"DLG_SWITCHVOLUME_STATIC"));
    auto* volumeLayout = new QHBoxLayout(volume);
    const std::u16string_view volumeKeys[] = {u"DLG_SWITCHVOLUME_ON", u"DLG_SWITCHVOLUME_VIBRATE",
                                              u"DLG_SWITCHVOLUME_OFF"};
    for (int i = 0; i < 3; ++i) {
        volume_[i] = make<QRadioButton>(volume, aid::kVolumeOn + i);
        volume_[i]->setText(context_.text(volumeKeys[i]));
        volumeLayout->addWidget(volume_[i]);
        // Reacts to clicks only, so setChecked in loadActionWidgets does not run it. Choosing "on"
        // reads the registry, so it does nothing to the model without a registry; the other two
        // pass their index. The reload then shows the levels and slider states the model now
        // holds.
        connect(volume_[i], &QRadioButton::clicked, this, [this, i] {
            readActionWidgets();
            if (i == 0) {
                if (auto registry = context_.device.registry()) action_.chooseVolumeOn(**registry);
            } else {
                action_.chooseVolumeOff(i);
            }
            loadActionWidgets();
            showActionControls();
        });
    }
    layout->addWidget(volume);
    const auto sliderRow = [&](int pictureId, int sliderId, const QString& file) {
        auto* row = new QHBoxLayout;
        auto* picture = make<QLabel>(page, pictureId);
        // The picture side comes from the screen class modulo 3. For example, class 1 picks 24,
        // which is then scaled.
        const int side = context_.scale(std::array{18, 24, 32}[context_.screenClass() % 3]);
        picture->setFixedSize(side, side);
        picture->setPixmap(QIcon(file).pixmap(side, side));
        row->addWidget(picture);
        auto* slider = make<QSlider>(page, sliderId);
        slider->setOrientation(Qt::Horizontal);
        // Six levels, 0 to 5, moved one level per key or page step.
        slider->setRange(0, 5);
        slider->setPageStep(1);
        slider->setSingleStep(1);
        row->addWidget(slider, 1);
        layout->addLayout(row);
        return slider;
    };
    deviceSlider_ = sliderRow(aid::kDevicePicture, aid::kDeviceSlider,
                              QStringLiteral(":/images/volume_device.svg"));
    ringerSlider_ = sliderRow(aid::kRingerPicture, aid::kRingerSlider,
                              QStringLiteral(":/images/volume_ringer.svg"));

    label(aid::kProgramLabel, u"DLG_PROGRAM");
    program_ = make<QLineEdit>(page, aid::kProgram);
    program_->setMaxLength(static_cast<int>(kPathChars));
    auto* browseProgram =
        withButton(program_, aid::kProgramBrowse, QStringLiteral(":/images/button_browse.svg"));
    connect(browseProgram, &QToolButton::clicked, this, [this] { browse(program_); });
    label(aid::kParamLabel, u"DLG_PARAM");
    parameters_ = make<QLineEdit>(page, aid::kParameters);
    parameters_->setMaxLength(static_cast<int>(kPathChars));
    auto* browseParam =
        withButton(parameters_, aid::kParamBrowse, QStringLiteral(":/images/button_browse.svg"));
    connect(browseParam, &QToolButton::clicked, this, [this] { browse(parameters_); });
    layout->addStretch(1);

    // activated fires only on a user choice, so setCurrentIndex in loadActionWidgets cannot
    // re-enter actionChosen.
    connect(actionList_, qOverload<int>(&QComboBox::activated), this, &EventEditor::actionChosen);
    connect(reason_, qOverload<int>(&QComboBox::activated), this, [this] {
        readActionWidgets();
        showActionControls();
    });
}

void EventEditor::buildSchedulePage(QWidget* page) {
    const int margin = context_.scale(6);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setHorizontalSpacing(margin);
    grid->setVerticalSpacing(margin);
    grid->setColumnMinimumWidth(0, context_.scale(70));
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Each call fills the current grid row, label in column 0 and field in column 1, and moves to
    // the next row.
    const auto labelled = [&](int labelId, std::u16string_view key, QWidget* field) {
        auto* l = make<QLabel>(page, labelId);
        l->setText(context_.text(key));
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
        return l;
    };
    const auto formats = context_.summaries.formats;
    // Each format is applied only when it is non-empty, so an empty one leaves the picker's own
    // locale format.
    const QString timeFormat = q(toQtDisplayFormat(pickerTimePicture(formats.timeWithSeconds)));
    const QString dateFormat = q(toQtDisplayFormat(pickerDatePicture(formats.shortDate)));
    const QString dayMonthFormat = q(toQtDisplayFormat(pickerDayMonthPicture(formats.shortDate)));

    occurs_ = make<QComboBox>(page, sid::kOccurs);
    for (const auto& entry : kOccurrenceEntries) occurs_->addItem(context_.text(key16(entry.key)));
    // Tall enough to show every occurrence entry without scrolling.
    occurs_->setMaxVisibleItems(static_cast<int>(std::size(kOccurrenceEntries)));
    labelled(sid::kOccursLabel, u"DLG_OCCURS", occurs_);
    time_ = make<QTimeEdit>(page, sid::kTime);
    time_->setLocale(context_.pickerLocale);
    if (!timeFormat.isEmpty()) time_->setDisplayFormat(timeFormat);
    labelled(sid::kTimeLabel, u"DLG_TIME", time_);

    auto* repeatRow = new QWidget(page);
    auto* repeatLayout = new QHBoxLayout(repeatRow);
    repeatLayout->setContentsMargins(0, 0, 0, 0);
    repeatDays_ = make<QComboBox>(repeatRow, sid::kRepeatDays);
    fillFromComma(repeatDays_, context_.texts.lookup(u"DLG_REPEAT_DAYS"), kRepeatDayEntries, 259);
    repeatWeeks_ = make<QComboBox>(repeatRow, sid::kRepeatWeeks);
    fillFromComma(repeatWeeks_, context_.texts.lookup(u"DLG_REPEAT_WEEKS"), kRepeatWeekEntries,
                  259);
    repeatDays_->setMaxVisibleItems(5);
    repeatWeeks_->setMaxVisibleItems(5);
    repeatLayout->addWidget(repeatDays_);
    repeatLayout->addWidget(repeatWeeks_);
    labelled(sid::kRepeatLabel, u"DLG_REPEAT", repeatRow);

    auto* dateRow = new QWidget(page);
    auto* dateLayout = new QHBoxLayout(dateRow);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    date_ = make<QDateEdit>(dateRow, sid::kDate);
    startDate_ = make<QDateEdit>(dateRow, sid::kStartDate);
    // Both pickers share one row; showScheduleControls decides which of them shows.
    for (auto* picker : {date_, startDate_}) {
        picker->setLocale(context_.pickerLocale);
        if (!dateFormat.isEmpty()) picker->setDisplayFormat(dateFormat);
        picker->setCalendarPopup(true);
        dateLayout->addWidget(picker);
    }
    dateLabel_ = labelled(sid::kDateLabel, u"DLG_DATE", dateRow);
    yearlyDate_ = make<QDateEdit>(page, sid::kYearlyDate);
    yearlyDate_->setLocale(context_.pickerLocale);
    if (!dayMonthFormat.isEmpty()) yearlyDate_->setDisplayFormat(dayMonthFormat);
    yearlyDate_->setCalendarPopup(true);
    labelled(sid::kYearlyLabel, u"DLG_DATE", yearlyDate_);

    monthlyType_ = make<QComboBox>(page, sid::kMonthlyType);
    for (auto key : {u"DLG_MONTHLY_TYPE_BYDAY", u"DLG_MONTHLY_TYPE_BYWEEKDAY",
                     u"DLG_MONTHLY_TYPE_BYWORKDAYS", u"DLG_MONTHLY_TYPE_BYWEEKENDS"})
        monthlyType_->addItem(context_.text(key));
    monthlyType_->setMaxVisibleItems(4);
    labelled(sid::kMonthlyTypeLabel, u"DLG_MONTHLY_TYPE", monthlyType_);

    auto* dayRow = new QWidget(page);
    auto* dayLayout = new QHBoxLayout(dayRow);
    dayLayout->setContentsMargins(0, 0, 0, 0);
    monthDay_ = make<QComboBox>(dayRow, sid::kMonthDay);
    // Items 0 to 30 are days 1 to 31, and index 31 is the last day of the month.
    for (int d = 1; d <= 31; ++d) monthDay_->addItem(QString::number(d));
    monthDay_->addItem(context_.text(u"DLG_MONTHLY_LASTDAY"));
    workday_ = make<QComboBox>(dayRow, sid::kWorkday);
    fillFromComma(workday_, context_.texts.lookup(u"DLG_MONTHLY_DAYS"), kWorkdayEntries, 63);
    workday_->addItem(context_.text(u"DLG_MONTHLY_LASTDAY_WORK"));
    weekendDay_ = make<QComboBox>(dayRow, sid::kWeekendDay);
    fillFromComma(weekendDay_, context_.texts.lookup(u"DLG_MONTHLY_DAYS"), kWeekendDayEntries, 63);
    weekendDay_->addItem(context_.text(u"DLG_MONTHLY_LASTDAY_WORK"));
    weekOrdinal_ = make<QComboBox>(dayRow, sid::kWeekOrdinal);
    for (auto key :
         {u"DLG_MONTHLY_WEEK_FIRST", u"DLG_MONTHLY_WEEK_SECOND", u"DLG_MONTHLY_WEEK_THIRD",
          u"DLG_MONTHLY_WEEK_FOURTH", u"DLG_MONTHLY_WEEK_LAST"})
        weekOrdinal_->addItem(context_.text(key));
    weekday_ = make<QComboBox>(dayRow, sid::kWeekday);
    for (auto key : kDayNameKeys) weekday_->addItem(context_.text(key));
    for (auto* list : {monthDay_, workday_, weekendDay_, weekOrdinal_, weekday_}) {
        list->setMaxVisibleItems(5);
        dayLayout->addWidget(list);
    }
    labelled(sid::kDayLabel, u"DAY_STRING", dayRow);

    auto* daysGroup = make<QGroupBox>(page, sid::kDaysGroup);
    daysGroup->setTitle(context_.text(u"DLG_DAYS_OF_WEEK"));
    auto* daysGrid = new QGridLayout(daysGroup);
    for (int i = 0; i < 7; ++i) {
        days_[i] = make<QCheckBox>(daysGroup, sid::kMonday + i);
        days_[i]->setText(context_.text(kWeekdayKeys[i]));
        // Four columns: Monday to Thursday fill row 0 and Friday to Sunday row 1; the months below
        // fill three rows of four.
        daysGrid->addWidget(days_[i], i / 4, i % 4);
    }
    grid->addWidget(daysGroup, row++, 0, 1, 2);
    auto* monthsGroup = make<QGroupBox>(page, sid::kMonthsGroup);
    monthsGroup->setTitle(context_.text(u"DLG_MONTHS"));
    auto* monthsGrid = new QGridLayout(monthsGroup);
    for (int i = 0; i < 12; ++i) {
        months_[i] = make<QCheckBox>(monthsGroup, sid::kJanuary + i);
        months_[i]->setText(
            context_.text(u"MIDDLE_MONTH_" + QString::number(i + 1).toStdU16String()));
        monthsGrid->addWidget(months_[i], i / 4, i % 4);
    }
    grid->addWidget(monthsGroup, row++, 0, 1, 2);
    // The empty row after the groups takes any extra height, so the rows above keep their size.
    grid->setRowStretch(row, 1);

    const auto changed = [this] {
        readScheduleWidgets();
        showScheduleControls();
    };
    // Only these four lists change which controls appear; the other schedule widgets are read when
    // the edits are accepted or tested.
    for (auto* list : {occurs_, repeatDays_, repeatWeeks_, monthlyType_})
        connect(list, qOverload<int>(&QComboBox::activated), this, changed);
}

void EventEditor::loadActionWidgets() {
    // Blocks the list's signals while its index is set from the model.
    const QSignalBlocker block(actionList_);
    actionList_->setCurrentIndex(action_.position);
    disabled_->setChecked(action_.disabled);
    number_->setText(q(action_.number));
    number_->setMaxLength(static_cast<int>(action_.numberLimit()));
    smsText_->setPlainText(q(action_.smsText));
    confirm_->setChecked(action_.smsConfirm);
    // The reason and delay lists are filled only for call forwarding. For other actions they stay
    // empty, which readActionWidgets detects through count() so it leaves the model's reason and
    // delay as they were.
    reason_->clear();
    delay_->clear();
    if (action_.actionCode() == CALL_FORWARD) {
        for (auto key : {u"DLG_CF_UNCOND", u"DLG_CF_NOREPLY", u"DLG_CF_BUSY", u"DLG_CF_UNAVAIL"})
            reason_->addItem(context_.text(key));
        for (auto key :
             {u"DLG_CF_NOREPLY_AFTER5", u"DLG_CF_NOREPLY_AFTER10", u"DLG_CF_NOREPLY_AFTER15",
              u"DLG_CF_NOREPLY_AFTER20", u"DLG_CF_NOREPLY_AFTER25", u"DLG_CF_NOREPLY_AFTER30"})
            delay_->addItem(context_.text(key));
        reason_->setCurrentIndex(action_.reason);
        delay_->setCurrentIndex(action_.delay);
    }
    // Options beyond the action's texts are taken out of the grid but stay in the dialog;
    // showActionControls decides whether they show. Stacked options go one per row, the others
    // share row 0.
    const OptionTexts texts = optionTexts(action_.actionCode());
    auto* group = static_cast<QGroupBox*>(control(aid::kOptionGroup));
    group->setTitle(context_.text(key16(texts.group)));
    auto* grid = static_cast<QGridLayout*>(group->layout());
    for (int i = 0; i < 3; ++i) {
        // Blocked so setChecked does not run the toggle handler, which would read widgets that are
        // still half loaded.
        const QSignalBlocker blockOption(options_[i]);
        grid->removeWidget(options_[i]);
        if (i < static_cast<int>(texts.options.size())) {
            options_[i]->setText(context_.text(key16(texts.options[i])));
            if (texts.stacked)
                grid->addWidget(options_[i], i, 0);
            else
                grid->addWidget(options_[i], 0, i);
        }
        options_[i]->setChecked(i == action_.option);
    }
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker blockVolume(volume_[i]);
        volume_[i]->setChecked(i == action_.volumeOption);
    }
    deviceSlider_->setValue(action_.deviceLevel);
    ringerSlider_->setValue(action_.ringerLevel);
    // The level sliders can be used only while the volume is set to on.
    deviceSlider_->setEnabled(action_.volumeOption == 0);
    ringerSlider_->setEnabled(action_.volumeOption == 0);
    program_->setText(q(action_.program));
    parameters_->setText(q(action_.parameters));
}

void EventEditor::readActionWidgets() {
    action_.position = actionList_->currentIndex();
    action_.disabled = disabled_->isChecked();
    action_.number = u(number_->text());
    // The SMS text is cut to kSmsTextChars characters before it reaches the model.
    action_.smsText = u(smsText_->toPlainText().left(static_cast<int>(kSmsTextChars)));
    action_.smsConfirm = confirm_->isChecked();
    // An empty list means the current action has no reason or delay to read.
    if (reason_->count() > 0) action_.reason = reason_->currentIndex();
    if (delay_->count() > 0) action_.delay = delay_->currentIndex();
    for (int i = 0; i < 3; ++i) {
        // When no button is checked, the model keeps its previous option or volume choice.
        if (options_[i]->isChecked()) action_.option = i;
        if (volume_[i]->isChecked()) action_.volumeOption = i;
    }
    action_.deviceLevel = deviceSlider_->value();
    action_.ringerLevel = ringerSlider_->value();
    action_.program = u(program_->text());
    action_.parameters = u(parameters_->text());
}

void EventEditor::showActionControls() {
    static constexpr int kActionSpecific[] = {
        aid::kNumberLabel,   aid::kNumber,       aid::kContact,       aid::kTextLabel,
        aid::kText,          aid::kConfirm,      aid::kReasonLabel,   aid::kReason,
        aid::kDelayLabel,    aid::kDelay,        aid::kOptionGroup,   aid::kOption1,
        aid::kOption2,       aid::kOption3,      aid::kVolumeGroup,   aid::kVolumeOn,
        aid::kVolumeVibrate, aid::kVolumeOff,    aid::kDevicePicture, aid::kDeviceSlider,
        aid::kRingerPicture, aid::kRingerSlider, aid::kProgramLabel,  aid::kProgram,
        aid::kProgramBrowse, aid::kParamLabel,   aid::kParameters,    aid::kParamBrowse};
    // Each control listed here is hidden unless visibleControls names it, and the answer depends
    // on whether a phone is present. Controls not listed are never hidden here.
    const auto shown = action_.visibleControls(context_.summaries.phone);
    for (int id : kActionSpecific) {
        if (QWidget* w = control(id))
            w->setVisible(std::find(shown.begin(), shown.end(), id) != shown.end());
    }
    // For call forwarding only the first option uses a number; for example, option 1 disables the
    // number, the contact button and the delay.
    if (action_.actionCode() == CALL_FORWARD) {
        const bool on = action_.option == 0;
        number_->setEnabled(on);
        control(aid::kContact)->setEnabled(on);
        delay_->setEnabled(on);
    } else {
        number_->setEnabled(true);
        control(aid::kContact)->setEnabled(true);
    }
    setAddRecipientState();
}

void EventEditor::actionChosen(int position) {
    // The widgets are read before switchTo, so that what was typed reaches the model before it
    // changes action.
    readActionWidgets();
    action_.switchTo(position);
    loadActionWidgets();
    showActionControls();
}

void EventEditor::loadScheduleWidgets() {
    // The optional values are set only when present, so a picker keeps its current value when the
    // model has none.
    occurs_->setCurrentIndex(schedule_.occurrencePos);
    if (schedule_.time) time_->setTime(QTime(schedule_.time->hour, schedule_.time->minute));
    if (schedule_.date) date_->setDate(toQDate(*schedule_.date));
    if (schedule_.yearlyDate) yearlyDate_->setDate(toQDate(*schedule_.yearlyDate));
    if (schedule_.startDate) startDate_->setDate(dateOfFileTime(*schedule_.startDate));
    // Bit i checks day i. For example, weekDays 5 (bits 0 and 2) checks Monday and Wednesday; the
    // months use bit 0 for January.
    for (int i = 0; i < 7; ++i) days_[i]->setChecked((schedule_.weekDays >> i) & 1u);
    for (int i = 0; i < 12; ++i) months_[i]->setChecked((schedule_.months >> i) & 1u);
    repeatDays_->setCurrentIndex(schedule_.repeatDaysPos);
    repeatWeeks_->setCurrentIndex(schedule_.repeatWeeksPos);
    monthlyType_->setCurrentIndex(schedule_.monthlyTypePos);
    monthDay_->setCurrentIndex(schedule_.monthDayPos);
    workday_->setCurrentIndex(schedule_.workdayPos);
    weekendDay_->setCurrentIndex(schedule_.weekendDayPos);
    weekOrdinal_->setCurrentIndex(schedule_.weekOrdinalPos);
    weekday_->setCurrentIndex(schedule_.weekdayPos);
}

void EventEditor::readScheduleWidgets() {
    schedule_.occurrencePos = occurs_->currentIndex();
    // Every optional value is filled from its picker, even one that is hidden; seconds are not
    // kept.
    schedule_.time = ClockTime{time_->time().hour(), time_->time().minute()};
    schedule_.date = fromQDate(date_->date());
    schedule_.yearlyDate = fromQDate(yearlyDate_->date());
    // The start date keeps the time of day it was loaded with.
    const ce::FileTime loadedStart = working_.startDate;
    const QDate start = startDate_->date();
    // If the picked day cannot become a file time, the model keeps its previous start date. For
    // example, a start loaded at 09:30 on the 3rd, with the 5th picked, becomes 09:30 on the 5th.
    if (auto day = ce::makeFileTime(start.year(), start.month(), start.day()))
        schedule_.startDate = *day + ce::timeOfDay(loadedStart);
    schedule_.weekDays = 0;
    for (int i = 0; i < 7; ++i)
        if (days_[i]->isChecked()) schedule_.weekDays |= 1u << i;
    schedule_.months = 0;
    for (int i = 0; i < 12; ++i)
        if (months_[i]->isChecked()) schedule_.months |= 1u << i;
    schedule_.repeatDaysPos = repeatDays_->currentIndex();
    schedule_.repeatWeeksPos = repeatWeeks_->currentIndex();
    schedule_.monthlyTypePos = monthlyType_->currentIndex();
    schedule_.monthDayPos = monthDay_->currentIndex();
    schedule_.workdayPos = workday_->currentIndex();
    schedule_.weekendDayPos = weekendDay_->currentIndex();
    schedule_.weekOrdinalPos = weekOrdinal_->currentIndex();
    schedule_.weekdayPos = weekday_->currentIndex();
}

void EventEditor::showScheduleControls() {
    static constexpr int kTypeSpecific[] = {
        sid::kRepeatLabel, sid::kRepeatDays,       sid::kRepeatWeeks, sid::kDateLabel,
        sid::kDate,        sid::kStartDate,        sid::kYearlyLabel, sid::kYearlyDate,
        sid::kDaysGroup,   sid::kMonthlyTypeLabel, sid::kMonthlyType, sid::kDayLabel,
        sid::kMonthDay,    sid::kWorkday,          sid::kWeekendDay,  sid::kWeekOrdinal,
        sid::kWeekday,     sid::kMonthsGroup};
    const auto shown = schedule_.visibleControls();
    for (int id : kTypeSpecific) {
        if (QWidget* w = control(id))
            w->setVisible(std::find(shown.begin(), shown.end(), id) != shown.end());
    }
    // The rows that hold the pickers and lists follow what they hold.
    repeatDays_->parentWidget()->setVisible(
        repeatDays_->isVisibleTo(repeatDays_->parentWidget()) ||
        repeatWeeks_->isVisibleTo(repeatWeeks_->parentWidget()));
    // isVisibleTo checks the child's own flag relative to its row, so it holds whether or not this
    // page is in front.
    date_->parentWidget()->setVisible(date_->isVisibleTo(date_->parentWidget()) ||
                                      startDate_->isVisibleTo(startDate_->parentWidget()));
    // From the list, not from the label's visibility: while the schedule page is not in front
    // its widgets count as hidden.
    monthDay_->parentWidget()->setVisible(std::find(shown.begin(), shown.end(), sid::kDayLabel) !=
                                          shown.end());
    // The date label's text follows the schedule type.
    dateLabel_->setText(context_.text(key16(schedule_.dateLabelKey())));
}

void EventEditor::pageChanged(int index) {
    if (index == 1) {
        // Once the schedule page has been seen, the schedule is validated and stored on accept;
        // nothing here resets the flag.
        scheduleShown_ = true;
        setAddRecipientState();
        return;
    }
    // The switch back to the schedule is queued, so it happens after the current tab change has
    // finished instead of inside it.
    const auto activation = sheet_.activateActionPage();
    if (activation.showSchedulePage) {
        QMetaObject::invokeMethod(
            this, [this] { tabs_->setCurrentIndex(1); }, Qt::QueuedConnection);
        return;
    }
    if (activation.focusControl != 0) {
        if (QWidget* target = control(activation.focusControl)) target->setFocus();
    }
    setAddRecipientState();
}

void EventEditor::setAddRecipientState() {
    // Enabled only on the action page and only when the action model allows another recipient.
    addRecipient_->setEnabled(tabs_ != nullptr && tabs_->currentIndex() == 0 &&
                              action_.addRecipientEnabled());
}

void EventEditor::pickContact() {
    // The typed number is read first, so a picked contact is added to what is in the field. For
    // SMS the contact is appended to the list; for call forwarding it replaces the number.
    readActionWidgets();
    const auto code = action_.actionCode();
    if (code != SEND_SMS && code != CALL_FORWARD) return;
    const auto contact = ceui::chooseContact(this, context_.device.root(),
                                             QSize(context_.screen.width, context_.screen.height));
    if (!contact) return;
    if (code == SEND_SMS) {
        // An addition past the field's capacity is refused and the list stays as it was.
        if (auto list = addRecipient(action_.number, contact->name, contact->number))
            action_.number = *list;
    } else {
        action_.number = forwardEntry(contact->name, contact->number);
    }
    number_->setText(q(action_.number));
}

void EventEditor::browse(QLineEdit* field) {
    // Without a browse callback nothing happens, and a cancelled choice leaves the field as it
    // was.
    if (!browseFile) return;
    if (auto chosen = browseFile(u(field->text()))) field->setText(q(*chosen));
}

QString EventEditor::messageText(const ValidationFailure& failure) const {
    QString text = context_.text(key16(failure.messageKey));
    // Each "%s" in the text takes the argument; an empty argument leaves the text as it is.
    if (!failure.argument.empty()) text.replace(QStringLiteral("%s"), q(failure.argument));
    return text;
}

void EventEditor::bounce(const ValidationFailure& failure) {
    ceui::messageBox(this, messageText(failure), context_.text(u"APP_NAME"),
                     ceui::MessageButtons::Ok, ceui::MessageIcon::Exclamation);
    // Setting the index that is already current emits no change signal, so pageChanged is called
    // directly; otherwise the tab change runs it.
    if (tabs_->currentIndex() == 0)
        pageChanged(0);  // the action page is in front already: route as on its activation
    else
        tabs_->setCurrentIndex(0);
}

int EventEditor::runDialog(QDialog& dialog) {
    // An exec hook, when set, replaces the modal exec for this dialog and for the warning dialog.
    return execDialog ? execDialog(dialog) : dialog.exec();
}

void EventEditor::storeActionPage(bool testRun) {
    action_.store(working_);
    const auto code = working_.actionType;
    // Only actions with a warning text, and only when warningDue says so for this registry and run
    // kind, show the warning dialog.
    if (!warningMessageKey(code).empty()) {
        auto registry = context_.device.registry();
        if (registry && warningDue(**registry, code, testRun)) {
            WarningDialog warning(this, context_, code);
            (void)runDialog(warning);
        }
    }
}

bool EventEditor::acceptEdits() {
    readActionWidgets();
    readScheduleWidgets();
    const auto isFile = [this](std::u16string_view path) {
        return fileExists(context_.device.root(), path);
    };
    // The schedule takes part in validation only once its page has been seen. A failure returns
    // false, which keeps the dialog open.
    if (auto failure =
            sheet_.validate(scheduleShown_ ? &schedule_ : nullptr, action_, isFile, true)) {
        bounce(*failure);
        return false;
    }
    storeActionPage(false);
    if (scheduleShown_) {
        // When checkDays reports, the dialog stays open, although the action has already been
        // stored into `working_`.
        if (schedule_.checkDays()) return false;
        schedule_.store(working_, context_.device.clock().localNow());
    }
    return true;
}

void EventEditor::testRun() {
    readActionWidgets();
    readScheduleWidgets();
    const auto isFile = [this](std::u16string_view path) {
        return fileExists(context_.device.root(), path);
    };
    // Validates with the final flag off. On failure it shows the message, brings the action page
    // forward, focuses the sheet's target directly and clears its pending focus.
    if (auto failure =
            sheet_.validate(scheduleShown_ ? &schedule_ : nullptr, action_, isFile, false)) {
        ceui::messageBox(this, messageText(*failure), context_.text(u"APP_NAME"),
                         ceui::MessageButtons::Ok, ceui::MessageIcon::Exclamation);
        tabs_->setCurrentIndex(0);
        if (QWidget* target = control(sheet_.focusTarget)) target->setFocus();
        sheet_.pendingFocus = false;
        return;
    }
    storeActionPage(true);
    // The request receives `working_` with the action stored; the schedule is not stored on a test
    // run.
    if (testRunRequest) testRunRequest(working_);
}

bool EventEditor::onCommand(int command) {
    switch (command) {
        case ceui::kCommandOk:
            // Answers false only after the edits were accepted; true keeps the OK command from
            // going further.
            return !acceptEdits();
        case kCmdAddRecipient:
            if (tabs_->currentIndex() == 0) pickContact();
            return true;
        case kCmdEditorTestRun:
            testRun();
            return true;
        default:
            return false;
    }
}

void EventEditor::resizeEvent(QResizeEvent* event) {
    ceui::FullScreenDialog::resizeEvent(event);
    const QSize size = event->size();
    // The first size only records; a later, different one (a rotation) lays the pages out again.
    if (lastSize_.isValid() && size != lastSize_) {
        // The counter only records how many re-layouts happened. Visibility is applied again and
        // each page's layout is recomputed for the new size.
        ++relayouts_;
        showActionControls();
        showScheduleControls();
        for (int i = 0; i < tabs_->count(); ++i) {
            if (auto* scroll = qobject_cast<QScrollArea*>(tabs_->widget(i)))
                scroll->widget()->layout()->invalidate();
        }
    }
    lastSize_ = size;
}

int editEvent(QWidget* owner, EditorContext& context, ORVItem& record,
              const std::function<void(const ORVItem&)>& testRunRequest,
              const std::function<int(QDialog&)>& exec,
              const std::function<std::optional<std::u16string>(std::u16string_view)>& browseFile) {
    EventEditor editor(owner, context, record);
    editor.testRunRequest = testRunRequest;
    editor.execDialog = exec;
    editor.browseFile = browseFile;
    // Answers 2 for any ending other than OK, with the record untouched, and 1 after copying the
    // edited fields. The schedule fields are copied only when the schedule page was seen.
    const int result = exec ? exec(editor) : editor.exec();
    if (result != ceui::kCommandOk) return 2;
    assignEditedFields(editor.workingCopy(), record, editor.scheduleShown());
    return 1;
}

}  // namespace orlavo::editor
