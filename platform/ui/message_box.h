// The phone's message box: a text, a caption, a set of buttons and an icon, modal to its owner
// (or to nobody, before a program has a window), answered with the platform's button numbers.
//
// Tests answer boxes instead of a person: while a MessageBoxAnswers lives, every box is recorded
// and answered from its queue, and no window opens.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QMessageBox;

namespace ceui {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Question, Exclamation, Error };

// The platform's answers.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// Shows the box modally and answers the button chosen. Closing it without a button (Escape, the
// window's close) answers Cancel where the box has one, else No, else OK.
int messageBox(QWidget* owner, const QString& text, const QString& caption, MessageButtons buttons,
               MessageIcon icon);

// The box messageBox shows, not yet shown: for a picture of it, or to show it another way.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget* owner, const QString& text,
                                            const QString& caption, MessageButtons buttons,
                                            MessageIcon icon);

// What a closed box answers when no button was chosen.
int escapeAnswer(MessageButtons buttons);

struct ShownMessageBox {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    int answer = 0;
};

// While one lives (one at a time, on the GUI thread), message boxes are answered from the queue
// in order; a box that finds the queue empty is answered as a closed box (escapeAnswer).
class MessageBoxAnswers {
  public:
    explicit MessageBoxAnswers(std::vector<int> answers = {});
    ~MessageBoxAnswers();
    MessageBoxAnswers(const MessageBoxAnswers&) = delete;
    MessageBoxAnswers& operator=(const MessageBoxAnswers&) = delete;

    void push(int answer) { answers_.push_back(answer); }
    // Every box asked for since, in order.
    const std::vector<ShownMessageBox>& shown() const { return shown_; }

  private:
    friend int messageBox(QWidget*, const QString&, const QString&, MessageButtons, MessageIcon);
    std::vector<int> answers_;
    std::size_t next_ = 0;
    std::vector<ShownMessageBox> shown_;
};

}  // namespace ceui
