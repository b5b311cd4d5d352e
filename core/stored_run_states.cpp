#include "core/stored_run_states.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <new>

#include "core/byte_io.h"
#include "core/orv_list.h"
#include "core/store_format.h"
#include "core/unique_fd.h"
#include "platform/base/regular_file.h"

namespace orlavo {

std::optional<RunState> StoredRunStates::read(std::uint32_t uid) {
    lastDirect_ = false;
    UniqueFd fd = ce::openRegularFile(store_.hostPath(), O_RDONLY);
    if (!fd) return std::nullopt;
    if (file_ && file_->sameAs(fd.get()) && offsets_.contains(uid)) {
        if (auto state = readAtOffset(fd.get(), uid)) {
            lastDirect_ = true;
            return state;
        }
    }
    return loadAndIndex(uid);
}

std::optional<RunState> StoredRunStates::readAtOffset(int fd, std::uint32_t uid) const {
    std::array<std::uint8_t, kRunStateSize> bytes{};
    std::size_t done = 0;
    const auto offset = static_cast<off_t>(offsets_.at(uid));
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                  offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    MemoryReader in(bytes);
    RunState state;
    state.uid = uid;
    if (!in.readLe(state.skipNext) || !in.readLe(state.snoozeTime) ||
        !in.readLe(state.snoozeSpare) || !in.readLe(state.snoozeCount)) {
        return std::nullopt;
    }
    return state;
}

std::optional<RunState> StoredRunStates::loadAndIndex(std::uint32_t uid) {
    file_.reset();
    offsets_.clear();
    try {
        // Taken before the load: the runner holds the file mutex, so no save replaces the file in
        // between, and a file replaced anyway only fails the identity check of the next read.
        auto file = LoadedStoreFile::capture(store_.hostPath());
        // A plain load: a conversion would save under the file mutex, which the runner holds
        // while it waits for this reader.
        ORVList fresh;
        fresh.setPath(store_.hostPath());
        (void)fresh.load();  // records before a damaged one still count
        const StorageItem* found = nullptr;
        for (const ORVItem& record : fresh) {
            // The first record with a uid is the one a load finds, as with find().
            offsets_.emplace(record.uid, record.runStateOffset);
            if (found == nullptr && record.uid == uid) found = &record;
        }
        file_ = std::move(file);
        if (found == nullptr) return std::nullopt;
        return RunState::of(*found);
    } catch (const std::bad_alloc&) {
        file_.reset();
        offsets_.clear();
        return std::nullopt;
    }
}

}  // namespace orlavo
