#include "editor/window/options_dialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "core/module_folder.h"
#include "editor/model/command_ids.h"
#include "platform/ui/message_box.h"

namespace orlavo::editor {

namespace {

QString id(int number) {
    return QString::number(number);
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
        if (index == 1) smsShown_ = true;
    });
    layout->addWidget(tabs_);
    connect(softKeys(), &ceui::SoftKeyBar::helpRequested, this, [this] {
        const std::u16string_view anchor =
            tabs_->currentIndex() == 1 ? u"#_SMS_Options" : u"#_General_Options";
        showHelp(context_.device, context_.texts.helpFileName() + std::u16string(anchor));
    });
}

OptionsDialog::~OptionsDialog() {
    wipe(pin_);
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
        new QCheckBox(context_.text(u"DLG_GENERALOPTIONS_DELETEOUTDATED_STATIC"), page);
    deleteOutdated_->setObjectName(id(2648));
    deleteOutdated_->setChecked(general_.deleteOutdated);
    layout->addWidget(deleteOutdated_);

    notify_ = new QCheckBox(context_.text(u"DLG_GENERALOPTIONS_NOTIFY_STATIC"), page);
    notify_->setObjectName(id(2679));
    notify_->setChecked(general_.notify);
    layout->addWidget(notify_);

    auto* form = new QFormLayout();
    form->setContentsMargins(context_.scale(25) - margin, 0, 0, 0);
    auto* soundLabel =
        new QLabel(context_.text(u"DLG_GENERALOPTIONS_NOTIFY_SOUNDTYPE_STATIC"), page);
    soundLabel->setObjectName(id(2528));
    soundType_ = new QComboBox(page);
    soundType_->setObjectName(id(2529));
    soundType_->setMaxVisibleItems(10);
    for (const auto& entry :
         soundTypeEntries(context_.texts.lookup(u"DLG_GENERALOPTIONS_NOTIFY_SOUNDTYPE"))) {
        soundType_->addItem(QString::fromStdU16String(entry));
    }
    soundType_->setCurrentIndex(static_cast<int>(general_.soundType));
    soundType_->setEnabled(general_.soundTypeEnabled);
    form->addRow(soundLabel, soundType_);
    layout->addLayout(form);
    connect(notify_, &QCheckBox::toggled, this, [this](bool on) {
        general_.setNotify(on);
        soundType_->setEnabled(general_.soundTypeEnabled);
    });

    simUnlock_ = new QCheckBox(context_.text(u"DLG_OPTIONS_SIM_NEEDUNLOCK_STATIC"), page);
    simUnlock_->setObjectName(id(2540));
    simUnlock_->setChecked(general_.simUnlock);
    layout->addWidget(simUnlock_);

    auto* pins = new QFormLayout();
    pins->setContentsMargins(context_.scale(25) - margin, 0, 0, 0);
    const auto makeEdit = [&](int number) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(id(number));
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(static_cast<int>(kPinMaxChars));
        edit->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData |
                                  Qt::ImhNoPredictiveText);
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
    options->setSpacing(margin / 2);
    const std::u16string_view keys[3] = {u"DLG_OPTIONS_SMSMETHOD_1", u"DLG_OPTIONS_SMSMETHOD_2",
                                         u"DLG_OPTIONS_SMSMETHOD_3"};
    for (int i = 0; i < 3; ++i) {
        methods_[static_cast<std::size_t>(i)] = new QRadioButton(context_.text(keys[i]), group);
        methods_[static_cast<std::size_t>(i)]->setObjectName(id(2887 + i));
        options->addWidget(methods_[static_cast<std::size_t>(i)]);
    }
    if (sms_.method < 3) methods_[sms_.method]->setChecked(true);
    layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

bool OptionsDialog::acceptGeneral() {
    general_.deleteOutdated = deleteOutdated_->isChecked();
    general_.notify = notify_->isChecked();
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
        tabs_->setCurrentIndex(0);
        return false;
    }
    return true;
}

bool OptionsDialog::onCommand(int command) {
    if (command != ceui::kCommandOk) return false;
    if (!acceptGeneral()) return true;  // stays open
    auto registry = context_.device.registry();
    if (registry) {
        (void)general_.store(**registry, context_.device.root());
        if (smsShown_) {
            for (std::size_t i = 0; i < methods_.size(); ++i) {
                if (methods_[i]->isChecked()) sms_.method = static_cast<std::uint32_t>(i);
            }
            (void)sms_.store(**registry);
        }
    }
    return false;
}

}  // namespace orlavo::editor
