/*
 * Runs the editor's side of the runner's write-back handshake on a thread of its own. start
 * creates both named events and only then launches the thread, whose loop waits on the changed and
 * exit events. Each change reads the uid from the sync file, passes that event's stored run state
 * to the shared list, calls the notice and signals the runner's continue event; the destructor
 * ends the loop through the exit event and joins the thread.
 */
#include "core/change_listener.h"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#include "core/byte_io.h"
#include "core/change_handshake.h"
#include "core/unique_fd.h"
#include "platform/files/device_path.h"
#include "platform/files/file_open.h"

namespace orlavo {

namespace {

// The uid the runner wrote; nullopt when the file is missing or holds fewer than 4 bytes.
std::optional<std::uint32_t> readSyncFile(const ce::DeviceRoot& device, std::u16string_view path) {
    UniqueFd fd = ce::openDeviceFile(device, path, O_RDONLY);
    if (!fd) return std::nullopt;
    std::array<unsigned char, 4> bytes{};
    std::size_t got = 0;
    // Loops because read may return fewer bytes than asked; an interrupted read is retried, while
    // end of file or an error before four bytes gives nullopt, and bytes past the fourth are never
    // read.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    return ByteReader::fromLittleEndian<std::uint32_t>(bytes.data());
}

}  // namespace

std::unique_ptr<ChangeListener> ChangeListener::start(const StoreIdentity& store,
                                                      std::u16string moduleFolder,
                                                      SharedEventList& list, Notice notice) {
    auto changed = ce::NamedEvent::create(store.root(), kStorageChangedEvent);
    auto exit = ce::NamedEvent::create(store.root(), kNotifyExitEvent);
    if (!changed || !exit) return nullptr;
    std::unique_ptr<ChangeListener> listener(
        new ChangeListener(store, std::move(moduleFolder), list, std::move(notice),
                           std::move(*changed), std::move(*exit)));
    try {
        // The thread gets the raw pointer because the listener lives on the heap and does not
        // move, and the destructor joins before it is freed. If the thread cannot start, returning
        // drops the listener, whose thread_ is not joinable, so its destructor neither signals nor
        // joins.
        listener->thread_ = std::thread([raw = listener.get()] { raw->run(); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return listener;
}

ChangeListener::ChangeListener(const StoreIdentity& store, std::u16string moduleFolder,
                               SharedEventList& list, Notice notice, ce::NamedEvent changed,
                               ce::NamedEvent exit)
    : store_(store),
      runStates_(store),
      syncFile_(ce::joinPath(moduleFolder, kSyncFileName)),
      list_(list),
      notice_(std::move(notice)),
      changed_(std::move(changed)),
      exit_(std::move(exit)) {}

ChangeListener::~ChangeListener() {
    if (thread_.joinable()) {
        stop();
        thread_.join();
    }
}

void ChangeListener::stop() {
    // By name, as any part of the editor may end the listener; a listener that is gone already
    // leaves nothing to signal.
    if (auto exit = ce::NamedEvent::open(store_.root(), kNotifyExitEvent)) (void)exit->set();
}

void ChangeListener::run() {
    std::array<ce::NamedEvent*, 2> events{&changed_, &exit_};
    for (;;) {
        const ce::WaitAnyResult result = ce::waitAny(events);
        // Any status other than Signaled is not taken as a change; the loop yields and waits
        // again.
        if (result.status != ce::EventWait::Signaled) {
            std::this_thread::yield();
            continue;
        }
        // Index 1 is exit_, following the order of `events`.
        if (result.index == 1) return;
        takeOverChange();
    }
}

void ChangeListener::takeOverChange() {
    if (const auto uid = readSyncFile(store_.root(), syncFile_)) {
        // The notice goes out whenever the uid was read, even when no run state was found for it.
        if (const auto state = runStates_.read(*uid)) list_.deliver(*state);
        if (notice_) notice_();
    }
    // Always answered, so the runner never waits out its time-out for an editor that runs.
    if (auto answer = ce::NamedEvent::open(store_.root(), kNotifyContinueEvent)) {
        (void)answer->set();
    }
}

}  // namespace orlavo
