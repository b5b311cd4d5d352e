// What the runner and the editor's change listener meet on after the runner has written an event's
// run state: two named events, a third that ends the listener, and "sync.tmp" in the programs'
// folder holding the uid of the event (32-bit little-endian).
//
// The runner holds the store's file mutex from its write-back until the editor answers (or its
// wait runs out), so the editor reads "sync.tmp" and the store without taking the mutex.
#pragma once

#include <cstdint>
#include <string_view>

namespace orlavo {

// Created by the editor's listener; that it exists tells the runner that an editor runs.
inline constexpr std::u16string_view kStorageChangedEvent = u"ORV_STORAGE_CHANGED";
// Created by the runner for one handshake; the editor signals it when it has taken the change.
inline constexpr std::u16string_view kNotifyContinueEvent = u"ORV_NOTIFY_CONTINUE";
// Created by the editor's listener; signalled when the editor closes.
inline constexpr std::u16string_view kNotifyExitEvent = u"ORV_NOTIFY_EXIT";

inline constexpr std::u16string_view kSyncFileName = u"sync.tmp";

// How long the runner waits for the editor's answer.
inline constexpr std::uint32_t kEditorAnswerTimeoutMs = 180'000;

// The private message the listener posts to the editor's main window, with this wParam and
// lParam 0.
inline constexpr std::uint32_t kStorageChangedNotice = 0x8101;

}  // namespace orlavo
