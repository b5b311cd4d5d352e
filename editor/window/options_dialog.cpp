/*
 * Shows and stores the global options on two tabs, general and SMS, both loaded from the device's
 * registry when there is one. The widgets start from general_ and sms_, and the check boxes keep
 * the sound type and PIN edits enabled as the user toggles them. Done copies the general page
 * back, validates it and writes it; the SMS method is copied and written only if its tab was
 * opened. A failed check keeps the dialog open on the general tab, and the PIN edits are wiped
 * when the dialog is destroyed.
 */
#include "editor/window/options_dialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/module_folder.h"
#include "editor/model/command_ids.h"
#include "platform/ui/message_box.h"

namespace orlavo::editor {

namespace {

QString id(int number) {
    return QString::number(number);
}

// A label that taps its button (check box or option) when tapped, so that a long text can wrap
// below the button's line instead of widening the page past the screen.
class ButtonLabel : public QLabel {
  public:
    // Word wrap lets a long label grow downward within its row rather than widening it.
    ButtonLabel(const QString& text, QAbstractButton* button, QWidget* parent)
        : QLabel(text, parent), button_(button) {
        setWordWrap(true);
    }

  protected:
    void mousePressEvent(QMouseEvent*) override {
        // A disabled button ignores taps on its label as well.
        if (button_->isEnabled()) button_->click();
    }

  private:
    QAbstractButton* button_;
};

// A button numbered `id` with its text beside it, wrapped when long.
template <class Button>
Button* addButton(QVBoxLayout* layout, QWidget* parent, const QString& text, int id) {
    auto* row = new QHBoxLayout();
    auto* button = new Button(parent);
    button->setObjectName(QString::number(id));
    // The button itself carries no text, so its text is given as the accessible name.
    button->setAccessibleName(text);
    // Top-aligned so the button stays level with the first line when the label wraps.
    row->addWidget(button, 0, Qt::AlignTop);
    row->addWidget(new ButtonLabel(text, button, parent), 1);
    layout->addLayout(row);
    return button;
}

QCheckBox* addCheckBox(QVBoxLayout* layout, QWidget* page, const QString& text, int id) {
    return addButton<QCheckBox>(layout, page, text, id);
}

void wipe(QLineEdit* edit) {
    // Overwrite the text before it is dropped, so the PIN does not linger in the edit's buffer.
    edit->setText(QString(edit->text().size(), QLatin1Char('0')));
    edit->clear();
}

}  // namespace

OptionsDialog::OptionsDialog(QWidget* owner, const EditorContext& context)
    : ceui::FullScreenDialog(owner, QSize(context.screen.width, context.screen.height)),
      context_(context) {
    setWindowTitle(context.text(u"DLG_GLOBALOPTIONS_HEADER"));
    softKeys()->setCommand(ceui::SoftKey::Left, context.text(u"BTN_DONE"), ceui::kCommandOk);
    softKeys()->setCommand(ceui::SoftKey::Right, context.text(u"BTN_CANCEL"), ceui::kCommandCancel);
    // Without a registry both option sets keep their defaults.
    if (auto registry = context.device.registry()) {
        general_.load(**registry);
        sms_.load(**registry);
    }

    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(content());
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->addTab(makeGeneralPage(), context.text(u"PAGE_OPTIONS_GENERAL"));
    tabs_->addTab(makeSmsPage(), context.text(u"PAGE_OPTIONS_SMS"));
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // Index 1 is the SMS tab; once it has been opened, Done writes its method.
        if (index == 1) smsShown_ = true;
    });
    layout->addWidget(tabs_);
    connect(softKeys(), &ceui::SoftKeyBar::helpRequested, this, [this] {
        // The help anchor follows the tab shown: index 1 opens the SMS part, any other index the
        // general part.
        const std::u16string_view anchor =
            tabs_->currentIndex() == 1 ? u"#_SMS_Options" : u"#_General_Options";
        showHelp(context_.device, context_.texts.helpFileName() + std::u16string(anchor));
    });
}

OptionsDialog::~OptionsDialog() {
    wipe(pin_);
    // Both edits are wiped whatever the result, Done or Cancel.
    wipe(confirm_);
}

QWidget* OptionsDialog::makeGeneralPage() {
    auto* page = new QWidget(tabs_);
    page->setObjectName(id(139));
    const int margin = context_.scale(6);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(margin);

    deleteOutdated_ =
        addCheckBox(layout, page, context_.text(u"DLG_GENERALOPTIONS_DELETEOUTDATED_STATIC"), 2648);
    deleteOutdated_->setChecked(general_.deleteOutdated);

    notify_ = addCheckBox(layout, page, context_.text(u"DLG_GENERALOPTIONS_NOTIFY_STATIC"), 2679);
    notify_->setChecked(general_.notify);

    auto* form = new QFormLayout();
    // With the page margin added, the form starts context_.scale(25) from the page edge, so its
    // rows sit indented below the check box above them.
    form->setContentsMargins(context_.scale(25) - margin, 0, 0, 0);
    auto* soundLabel =
        new QLabel(context_.text(u"DLG_GENERALOPTIONS_NOTIFY_SOUNDTYPE_STATIC"), page);
    soundLabel->setObjectName(id(2528));
    soundType_ = new QComboBox(page);
    soundType_->setObjectName(id(2529));
    soundType_->setMaxVisibleItems(10);
    // Sized by the page, not by its longest entry, so that the page fits a narrow screen.
    soundType_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    soundType_->setMinimumContentsLength(4);
    for (const auto& entry :
         soundTypeEntries(context_.texts.lookup(u"DLG_GENERALOPTIONS_NOTIFY_SOUNDTYPE"))) {
        soundType_->addItem(QString::fromStdU16String(entry));
    }
    soundType_->setCurrentIndex(static_cast<int>(general_.soundType));
    soundType_->setEnabled(general_.soundTypeEnabled);
    form->addRow(soundLabel, soundType_);
    layout->addLayout(form);
    // general_ decides whether the sound type can be chosen, so its rule, not the box's state
    // alone, enables the combo.
    connect(notify_, &QCheckBox::toggled, this, [this](bool on) {
        general_.setNotify(on);
        soundType_->setEnabled(general_.soundTypeEnabled);
    });

    simUnlock_ =
        addCheckBox(layout, page, context_.text(u"DLG_OPTIONS_SIM_NEEDUNLOCK_STATIC"), 2540);
    simUnlock_->setChecked(general_.simUnlock);

    auto* pins = new QFormLayout();
    pins->setContentsMargins(context_.scale(25) - margin, 0, 0, 0);
    const auto makeEdit = [&](int number) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(id(number));
        edit->setEchoMode(QLineEdit::Password);
        // kPinMaxChars caps what can be typed into each edit; the hints ask the input method for
        // digits and no prediction.
        edit->setMaxLength(static_cast<int>(kPinMaxChars));
        edit->setMinimumWidth(context_.scale(40));
        edit->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData |
                                  Qt::ImhNoPredictiveText);
        // Enabled at first by general_'s rule; afterwards the SIM unlock box alone switches both
        // edits.
        edit->setEnabled(general_.pinEditsEnabled());
        // The stored PIN stays sealed: the edits only say that there is one.
        if (general_.pinStored)
            edit->setPlaceholderText(context_.text(u"DLG_OPTIONS_SIM_PIN_STORED"));
        return edit;
    };
    auto* pinLabel = new QLabel(context_.text(u"DLG_OPTIONS_SIM_PWD_STATIC"), page);
    pinLabel->setObjectName(id(30816));
    pin_ = makeEdit(30817);
    auto* confirmLabel = new QLabel(context_.text(u"DLG_OPTIONS_SIM_CONFIRMPWD_STATIC"), page);
    confirmLabel->setObjectName(id(30818));
    confirm_ = makeEdit(30819);
    pins->addRow(pinLabel, pin_);
    pins->addRow(confirmLabel, confirm_);
    layout->addLayout(pins);
    connect(simUnlock_, &QCheckBox::toggled, this, [this](bool on) {
        pin_->setEnabled(on);
        confirm_->setEnabled(on);
    });
    layout->addStretch(1);
    return page;
}

QWidget* OptionsDialog::makeSmsPage() {
    auto* page = new QWidget(tabs_);
    page->setObjectName(id(168));
    const int margin = context_.scale(6);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(margin, margin, margin, margin);
    auto* group = new QGroupBox(context_.text(u"DLG_OPTIONS_SMSMETHOD_STATIC"), page);
    group->setObjectName(id(2544));
    auto* options = new QVBoxLayout(group);
    options->setContentsMargins(2 * margin, margin / 2, 2 * margin, margin);
    // The options share the group as their parent, so Qt's auto-exclusive radio buttons let only
    // one of them be checked.
    options->setSpacing(margin / 2);
    const std::u16string_view keys[3] = {u"DLG_OPTIONS_SMSMETHOD_1", u"DLG_OPTIONS_SMSMETHOD_2",
                                         u"DLG_OPTIONS_SMSMETHOD_3"};
    for (int i = 0; i < 3; ++i) {
        // Option i gets the object name 2887 + i and stands for method i, which is how onCommand
        // reads it back.
        methods_[static_cast<std::size_t>(i)] =
            addButton<QRadioButton>(options, group, context_.text(keys[i]), 2887 + i);
    }
    // A stored method outside 0 to 2 leaves every option unchecked.
    if (sms_.method < 3) methods_[sms_.method]->setChecked(true);
    layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

bool OptionsDialog::acceptGeneral() {
    general_.deleteOutdated = deleteOutdated_->isChecked();
    general_.notify = notify_->isChecked();
    // currentIndex is -1 when no entry is current; that case is stored as 0, the first entry.
    general_.soundType =
        soundType_->currentIndex() < 0 ? 0 : static_cast<std::uint32_t>(soundType_->currentIndex());
    general_.simUnlock = simUnlock_->isChecked();
    general_.pin = pin_->text().toStdU16String();
    general_.confirm = confirm_->text().toStdU16String();
    if (general_.validate() != GeneralOptions::Check::kValid) {
        // Both refusals name the PIN: its two entries must agree and give a PIN to unlock with.
        ceui::messageBox(nullptr, context_.text(u"DLG_FMOPTIONS_PWDWARNING"),
                         context_.text(u"APP_NAME"), ceui::MessageButtons::Ok,
                         ceui::MessageIcon::Exclamation);
        // The general tab is brought to the front so that the PIN edits are in view.
        tabs_->setCurrentIndex(0);
        return false;
    }
    return true;
}

bool OptionsDialog::onCommand(int command) {
    if (command != ceui::kCommandOk) return false;
    // Returning true keeps the dialog open and false lets the command close it, so Cancel and a
    // valid Done both close.
    if (!acceptGeneral()) return true;  // stays open
    // Without a registry nothing is written, yet Done still closes; the store results are dropped,
    // so a failed write closes it too.
    auto registry = context_.device.registry();
    if (registry) {
        (void)general_.store(**registry, context_.device.root());
        // If the SMS tab was never opened, the stored method is left as it was.
        if (smsShown_) {
            for (std::size_t i = 0; i < methods_.size(); ++i) {
                // With no option checked, sms_.method keeps the value loaded from the registry.
                if (methods_[i]->isChecked()) sms_.method = static_cast<std::uint32_t>(i);
            }
            (void)sms_.store(**registry);
        }
    }
    return false;
}

}  // namespace orlavo::editor
