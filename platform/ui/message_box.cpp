/*
 * Maps the platform's button sets and icons onto QMessageBox, and its clicked button back to the
 * platform's answer numbers. messageBox either answers from the live MessageBoxAnswers, recording
 * each box, or builds the box with makeMessageBox and runs it modally. escapeAnswer supplies the
 * answer whenever no recognised button was chosen, and makeMessageBox makes that same button the
 * box's escape button.
 */
#include "platform/ui/message_box.h"

#include <QMessageBox>

namespace ceui {

namespace {

// The MessageBoxAnswers registered last by its constructor, or null; messageBox reads it on each
// call.
MessageBoxAnswers* gAnswers = nullptr;

QMessageBox::StandardButtons standardButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return QMessageBox::Ok;
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon standardIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None:
            return QMessageBox::NoIcon;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Zero for any button outside the four the sets can hold, which messageBox then turns into the
// escape answer.
int answerOf(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Ok:
            return kAnswerOk;
        case QMessageBox::Cancel:
            return kAnswerCancel;
        case QMessageBox::Yes:
            return kAnswerYes;
        case QMessageBox::No:
            return kAnswerNo;
        default:
            return 0;
    }
}

}  // namespace

int escapeAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return kAnswerOk;
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel:
            return kAnswerCancel;
        case MessageButtons::YesNo:
            return kAnswerNo;
    }
    return kAnswerOk;
}

std::unique_ptr<QMessageBox> makeMessageBox(QWidget* owner, const QString& text,
                                            const QString& caption, MessageButtons buttons,
                                            MessageIcon icon) {
    auto box = std::make_unique<QMessageBox>(standardIcon(icon), caption, text,
                                             standardButtons(buttons), owner);
    // With no owner the box blocks the whole application, since there is no window to be modal to.
    box->setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    switch (buttons) {
        case MessageButtons::Ok:
            box->setEscapeButton(QMessageBox::Ok);
            break;
        case MessageButtons::YesNo:
            box->setEscapeButton(QMessageBox::No);
            break;
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel:
            box->setEscapeButton(QMessageBox::Cancel);
            break;
    }
    return box;
}

int messageBox(QWidget* owner, const QString& text, const QString& caption, MessageButtons buttons,
               MessageIcon icon) {
    if (gAnswers != nullptr) {
        MessageBoxAnswers& answers = *gAnswers;
        // Answers are taken in order; past the queue's end each box gets its escape answer, e.g.
        // YesNo gives kAnswerNo (7). Every box is recorded in shown_ with the answer it got.
        const int answer = answers.next_ < answers.answers_.size()
                               ? answers.answers_[answers.next_++]
                               : escapeAnswer(buttons);
        answers.shown_.push_back({owner, text, caption, buttons, icon, answer});
        return answer;
    }
    auto box = makeMessageBox(owner, text, caption, buttons, icon);
    box->exec();
    const int answer = answerOf(box->standardButton(box->clickedButton()));
    return answer != 0 ? answer : escapeAnswer(buttons);
}

MessageBoxAnswers::MessageBoxAnswers(std::vector<int> answers) : answers_(std::move(answers)) {
    gAnswers = this;
}

MessageBoxAnswers::~MessageBoxAnswers() {
    // Only the registered instance unregisters: destroying an older one while a newer one is
    // registered leaves the newer answering.
    if (gAnswers == this) gAnswers = nullptr;
}

}  // namespace ceui
