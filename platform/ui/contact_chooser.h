// The phone's contact chooser: a full-screen list of the contacts that have a telephone number,
// from which the user picks one (Select) or none (Cancel). Its texts are the platform's own.
//
// Tests answer the chooser instead of a person: while a ContactChooserAnswers lives, every call of
// chooseContact is recorded and answered from its queue, and no window opens.
#pragma once

#include <QListWidget>
#include <optional>
#include <vector>

#include "platform/files/device_root.h"
#include "platform/phone/contacts.h"
#include "platform/ui/full_screen_dialog.h"

namespace ceui {

class ContactChooser : public FullScreenDialog {
    Q_OBJECT

  public:
    // Lists the contacts with a number, in their order; the first is selected.
    ContactChooser(QWidget* owner, std::vector<ce::Contact> contacts, QSize screen = {});

    QListWidget* list() const { return list_; }
    // The contact of the selected row; nullopt when the list is empty.
    std::optional<ce::Contact> selected() const;

  private:
    std::vector<ce::Contact> contacts_;
    QListWidget* list_ = nullptr;
};

// Shows the chooser modally over the device's contacts; the contact picked, or nullopt when the
// user cancelled, the device has no contact with a number, or the contacts cannot be read.
std::optional<ce::Contact> chooseContact(QWidget* owner, const ce::DeviceRoot& root,
                                         QSize screen = {});

class ContactChooserAnswers {
  public:
    // Each answer is the index into the listed contacts (those with a number) or nullopt for
    // Cancel; an empty queue cancels.
    explicit ContactChooserAnswers(std::vector<std::optional<int>> answers = {});
    ~ContactChooserAnswers();
    ContactChooserAnswers(const ContactChooserAnswers&) = delete;
    ContactChooserAnswers& operator=(const ContactChooserAnswers&) = delete;

    // How many times the chooser was asked for.
    int asked() const { return asked_; }

  private:
    friend std::optional<ce::Contact> chooseContact(QWidget*, const ce::DeviceRoot&, QSize);
    std::vector<std::optional<int>> answers_;
    std::size_t next_ = 0;
    int asked_ = 0;
};

}  // namespace ceui
