/*
 * Serves the device's service socket from a background thread, one short connection at a time. The
 * constructor binds and listens on the address derived from the root, then starts serve. For each
 * client, serve reads one line, counts it under mutex_ so that requests can read the count from
 * the test thread, logs a "reboot" entry for that word, and answers "ok" to anything but "wake". A
 * byte on stopPipe_ makes serve return; the destructor sends that byte before joining, closing and
 * removing the socket file.
 */
#include "fake_service.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/store/device_log.h"
#include "platform/notify/service_channel.h"

namespace orlavo::test {

FakeService::FakeService(const ce::DeviceRoot& root) : root_(root) {
    std::filesystem::create_directories(root.ipcDir());
    const auto address = ce::ServiceAddress::of(root);
    if (!address || ::pipe2(stopPipe_, O_CLOEXEC) != 0) return;
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    // The thread starts only after bind and listen both succeed, so when listening() is false no
    // thread runs.
    if (::bind(listener_, address->data(), address->size()) != 0 || ::listen(listener_, 16) != 0) {
        ::close(listener_);
        listener_ = -1;
        return;
    }
    thread_ = std::thread([this] { serve(); });
}

FakeService::~FakeService() {
    // The byte on stopPipe_ wakes serve's blocking poll, so join returns.
    if (thread_.joinable()) {
        (void)::write(stopPipe_[1], "x", 1);
        thread_.join();
    }
    if (listener_ >= 0) ::close(listener_);
    for (int fd : stopPipe_) {
        if (fd >= 0) ::close(fd);
    }
    std::error_code ignored;
    std::filesystem::remove(ce::serviceSocketPath(root_), ignored);
}

int FakeService::requests(const std::string& word) const {
    std::lock_guard lock(mutex_);
    const auto it = counts_.find(word);
    return it == counts_.end() ? 0 : it->second;
}

void FakeService::serve() {
    for (;;) {
        pollfd entries[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(entries, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // This check comes before accept, so once the stop byte arrives serve returns even if a
        // client is waiting.
        if (entries[1].revents != 0) return;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::string line;
        char chunk[64];
        // Reading stops at a newline, at a closed peer, or once 256 bytes are held, so a client
        // that never sends a newline can't make line grow without bound.
        while (line.find('\n') == std::string::npos && line.size() < 256) {
            const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            line.append(chunk, static_cast<std::size_t>(got));
        }
        // Without a newline, find gives npos and the whole text becomes the word; an empty
        // connection is counted under the empty word.
        const std::string word = line.substr(0, line.find('\n'));
        {
            std::lock_guard lock(mutex_);
            ++counts_[word];
        }
        if (word == "reboot") {
            const auto db = ce::DeviceDb::open(root_);
            (void)(db && ce::appendLog(*db, "reboot", nlohmann::json::object()));
        }
        // MSG_NOSIGNAL keeps a client that already hung up from raising SIGPIPE in this process.
        if (word != "wake") (void)::send(client, "ok\n", 3, MSG_NOSIGNAL);
        ::close(client);
    }
}

}  // namespace orlavo::test
