/*
 * Lets the user pick a contact that has a phone number from a full-screen list, or, in tests,
 * answers that pick from a script. chooseContact reads the device's contacts, then either takes
 * the next scripted answer from the current ContactChooserAnswers or runs a ContactChooser and
 * returns its selected row.
 */
#include "platform/ui/contact_chooser.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace ceui {

namespace {

ContactChooserAnswers* gAnswers = nullptr;

QString qt(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Drops contacts whose number is empty and keeps the rest in order. The dialog's rows and the
// scripted answers both index this filtered list, so answer 0 is the first contact with a number.
std::vector<ce::Contact> withNumbers(std::vector<ce::Contact> contacts) {
    contacts.erase(std::remove_if(contacts.begin(), contacts.end(),
                                  [](const ce::Contact& c) { return c.number.empty(); }),
                   contacts.end());
    return contacts;
}

}  // namespace

ContactChooser::ContactChooser(QWidget* owner, std::vector<ce::Contact> contacts, QSize screen)
    : FullScreenDialog(owner, screen), contacts_(withNumbers(std::move(contacts))) {
    setWindowTitle(QStringLiteral("Contacts"));
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* heading = new QLabel(QStringLiteral("Choose a contact"), content());
    heading->setContentsMargins(6, 4, 6, 4);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    list_ = new QListWidget(content());
    list_->setObjectName(QStringLiteral("ContactList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    // Room around each contact, so that one's number does not run into the next one's name.
    list_->setSpacing(3);
    for (const ce::Contact& contact : contacts_) {
        list_->addItem(qt(contact.name) + QStringLiteral("\n") + qt(contact.number));
    }
    // With no contacts no row is current and Select is disabled below, so selected() can only give
    // nullopt.
    if (!contacts_.empty()) list_->setCurrentRow(0);
    layout->addWidget(heading);
    layout->addWidget(list_, 1);
    softKeys()->setCommand(SoftKey::Left, QStringLiteral("Select"), kCommandOk);
    softKeys()->setCommand(SoftKey::Right, QStringLiteral("Cancel"), kCommandCancel);
    softKeys()->setKeyEnabled(SoftKey::Left, !contacts_.empty());
    connect(list_, &QListWidget::itemActivated, this, [this] { done(kCommandOk); });
}

std::optional<ce::Contact> ContactChooser::selected() const {
    const int row = list_->currentRow();
    // currentRow is -1 when no item is current.
    if (row < 0 || row >= static_cast<int>(contacts_.size())) return std::nullopt;
    return contacts_[static_cast<std::size_t>(row)];
}

std::optional<ce::Contact> chooseContact(QWidget* owner, const ce::DeviceRoot& root, QSize screen) {
    auto contacts = ce::readContacts(root);
    if (gAnswers != nullptr) {
        ContactChooserAnswers& answers = *gAnswers;
        // Every call is counted, even when reading the contacts failed. Answers are used in order;
        // past their end, or for a nullopt answer, the call gives nullopt. With answers {2,
        // nullopt}, the first call returns the third listed contact and every later call gives
        // nullopt.
        ++answers.asked_;
        const auto answer = answers.next_ < answers.answers_.size()
                                ? answers.answers_[answers.next_++]
                                : std::nullopt;
        if (!contacts || !answer) return std::nullopt;
        const auto listed = withNumbers(std::move(*contacts));
        if (*answer < 0 || *answer >= static_cast<int>(listed.size())) return std::nullopt;
        return listed[static_cast<std::size_t>(*answer)];
    }
    if (!contacts) return std::nullopt;
    ContactChooser chooser(owner, std::move(*contacts), screen);
    // Cancel, or any result other than kCommandOk, gives nullopt.
    if (chooser.exec() != kCommandOk) return std::nullopt;
    return chooser.selected();
}

ContactChooserAnswers::ContactChooserAnswers(std::vector<std::optional<int>> answers)
    : answers_(std::move(answers)) {
    // The newest answers object takes over from any earlier one.
    gAnswers = this;
}

ContactChooserAnswers::~ContactChooserAnswers() {
    // Clears the hook only while this object still holds it, so destroying an older object leaves
    // a newer one in force.
    if (gAnswers == this) gAnswers = nullptr;
}

}  // namespace ceui
