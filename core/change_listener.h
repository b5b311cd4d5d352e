// The editor's change listener: a thread of its own that takes over a runner's write-back (see
// change_handshake.h). When the runner signals "ORV_STORAGE_CHANGED", the listener reads the uid
// from "sync.tmp", hands that event's stored run state to the shared list, tells the main window
// and signals "ORV_NOTIFY_CONTINUE"; the runner is answered even when "sync.tmp" is missing or
// short, and even while the main thread holds the list (shared_event_list.h).
//
// Lifetime: start() creates "ORV_STORAGE_CHANGED" and "ORV_NOTIFY_EXIT" before the thread runs, so
// a runner sees the editor as soon as start() returns. stop() signals "ORV_NOTIFY_EXIT"; the
// destructor stops the listener and waits for its thread. The shared list and the notice function
// must outlive the listener.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/shared_event_list.h"
#include "core/store_identity.h"
#include "core/stored_run_states.h"
#include "platform/files/device_root.h"
#include "platform/ipc/named_event.h"

namespace orlavo {

class ChangeListener {
  public:
    // Posts the private message StorageChangedNotice to the editor's main window. Runs on the
    // listener's thread and must not wait for the main thread.
    using Notice = std::function<void()>;

    // `moduleFolder` is the device path of the editor's folder with its trailing "\" ("sync.tmp"
    // lies there). nullptr when the events cannot be created or the thread cannot start.
    static std::unique_ptr<ChangeListener> start(const StoreIdentity& store,
                                                 std::u16string moduleFolder, SharedEventList& list,
                                                 Notice notice);

    ChangeListener(const ChangeListener&) = delete;
    ChangeListener& operator=(const ChangeListener&) = delete;
    ~ChangeListener();

    // Signals "ORV_NOTIFY_EXIT" so the thread ends after the handshake it may be in; does not wait.
    void stop();

  private:
    ChangeListener(const StoreIdentity& store, std::u16string moduleFolder, SharedEventList& list,
                   Notice notice, ce::NamedEvent changed, ce::NamedEvent exit);

    void run();
    void takeOverChange();

    StoreIdentity store_;
    StoredRunStates runStates_;
    std::u16string syncFile_;
    SharedEventList& list_;
    Notice notice_;
    ce::NamedEvent changed_;
    ce::NamedEvent exit_;
    std::thread thread_;
};

}  // namespace orlavo
