// One running copy of a program per device, as the phone finds a program's window by its name:
// the first start holds a named mutex of the device (named after the window) and listens on a
// local socket in the device's .ipc folder; a later start finds the mutex held, sends "activate"
// on the socket, reads "ok" and ends, and the first brings its window to the front. A first copy
// that died leaves its mutex abandoned, so the next start becomes the first.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/result.h"
#include "platform/base/unique_fd.h"
#include "platform/files/device_root.h"
#include "platform/ipc/named_mutex.h"

class QSocketNotifier;

namespace ceui {

class SingleInstance : public QObject {
    Q_OBJECT

  public:
    // `name` names the program's window on the device (the editor uses its title).
    SingleInstance(ce::DeviceRoot root, std::u16string name, QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is now the first (it then answers activation requests from the event
    // loop of the calling thread, which must be the GUI thread); false when another live process
    // of the device is. The cause when the mutex or the socket cannot be made.
    ce::Result<bool> tryBecomeFirst();

    // From a later start: asks the first to come to the front and waits up to `timeout` for its
    // "ok" (it may still be setting up its socket). NotFound when no first copy answers in time.
    ce::Status requestActivate(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // The window the first brings to the front on a request (before activateRequested goes out).
    void setWindow(QWidget* window) { window_ = window; }

    // Shows the window normal if minimised, raises it above its siblings and activates it.
    static void bringToFront(QWidget* window);

    // The socket's host path, for messages and tests.
    std::filesystem::path socketPath() const;

  signals:
    void activateRequested();

  private:
    struct Connection;
    void acceptConnections();
    void readConnection(Connection* connection);
    void dropConnection(Connection* connection);

    ce::DeviceRoot root_;
    std::u16string name_;
    std::optional<ce::NamedMutex> mutex_;
    bool first_ = false;
    ce::UniqueFd listener_;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<std::unique_ptr<Connection>> connections_;
    QPointer<QWidget> window_;
};

}  // namespace ceui
