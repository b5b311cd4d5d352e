/*
 * Keeps one copy of a program per device and window name. tryBecomeFirst claims the name in the
 * process-wide gHeld set and in the device's named mutex, then listens on a non-blocking local
 * socket whose QSocketNotifier drives acceptConnections and, for each accepted peer,
 * readConnection and dropConnection. A later copy calls requestActivate to send the request line
 * and wait for the answer line. The destructor undoes what the first copy claimed.
 */
#include "platform/ui/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "platform/base/fd_io.h"
#include "platform/base/text.h"

namespace ceui {

namespace {

// Each side sends one newline-ended line; kMaxLine bounds how much is collected before a line is
// given up.
constexpr std::string_view kRequest = "activate\n";
constexpr std::string_view kAnswer = "ok\n";
constexpr std::size_t kMaxLine = 64;

// The socket's file name: a hash of the window name keeps it short and free of odd characters.
std::string socketName(std::u16string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
    // Each UTF-16 unit is hashed as two bytes, low byte first; the 16 hex digits then fill text
    // along with its terminator.
    for (const char16_t unit : name) {
        for (const int shift : {0, 8}) {
            hash ^= static_cast<std::uint8_t>(unit >> shift);
            hash *= 0x100000001b3ULL;
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("window-") + text + ".sock";
}

std::u16string mutexName(std::u16string_view name) {
    return std::u16string(u"ceui.SingleInstance\\") + std::u16string(name);
}

// A socket address for a file of the device's .ipc folder. A long device path does not fit the
// address, so the folder is then reached through /proc/self/fd of a descriptor kept open here.
class SocketAddress {
  public:
    // The direct path needs room for its terminating zero, hence >=, and the size passed on counts
    // that zero. folder_ travels in the returned address, so the descriptor the fallback path
    // names stays open while the address is in use.
    static ce::Result<SocketAddress> of(const ce::DeviceRoot& root, const std::string& name) {
        SocketAddress address;
        address.address_.sun_family = AF_UNIX;
        std::string path = (root.ipcDir() / name).native();
        if (path.size() >= sizeof address.address_.sun_path) {
            address.folder_.reset(::open(root.ipcDir().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!address.folder_) return ce::Error::io(root.ipcDir().string(), errno);
            path = "/proc/self/fd/" + std::to_string(address.folder_.get()) + "/" + name;
        }
        std::memcpy(address.address_.sun_path, path.c_str(), path.size() + 1);
        address.size_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        return address;
    }
    const sockaddr* data() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t size() const { return size_; }

  private:
    ce::UniqueFd folder_;
    sockaddr_un address_{};
    socklen_t size_ = 0;
};

// The windows names this process holds, per device: the named mutex is owned by a thread and
// taken again by it at once, so a second claim from the same process is caught here.
std::mutex gHeldMutex;
std::set<std::string> gHeld;

// Canonicalising the root lets two DeviceRoots that reach one folder by different paths share a
// key; the zero byte between root and name keeps distinct pairs from joining into the same key.
std::string heldKey(const ce::DeviceRoot& root, std::u16string_view name) {
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(root.root(), ec);
    return (ec ? root.root() : canonical).native() + '\0' + ce::toUtf8(name);
}

}  // namespace

struct SingleInstance::Connection {
    ce::UniqueFd fd;
    std::string line;
    std::unique_ptr<QSocketNotifier> notifier;
};

SingleInstance::SingleInstance(ce::DeviceRoot root, std::u16string name, QObject* parent)
    : QObject(parent), root_(std::move(root)), name_(std::move(name)) {}

// Connections and the listener's notifier go before their descriptors close. Only the first copy
// removes the socket file, releases the mutex and frees its gHeld entry.
SingleInstance::~SingleInstance() {
    connections_.clear();
    delete notifier_;
    if (!first_) return;
    listener_.reset();
    std::error_code ec;
    std::filesystem::remove(socketPath(), ec);
    if (mutex_) (void)mutex_->release();
    const std::lock_guard lock(gHeldMutex);
    gHeld.erase(heldKey(root_, name_));
}

std::filesystem::path SingleInstance::socketPath() const {
    return root_.ipcDir() / socketName(name_);
}

ce::Result<bool> SingleInstance::tryBecomeFirst() {
    if (first_) return true;
    const std::string key = heldKey(root_, name_);
    {
        const std::lock_guard lock(gHeldMutex);
        // Checked before the mutex, which its owning thread can take again, so a second
        // SingleInstance of the same name in this process would also succeed there.
        if (gHeld.count(key) != 0) return false;
    }
    if (!mutex_) {
        mutex_ = ce::NamedMutex::create(root_, mutexName(name_));
        if (!mutex_) {
            return ce::Error::of(ce::Errc::Io, root_.ipcDir().string(),
                                 "cannot make the named mutex of the window");
        }
    }
    // A zero wait does not block: TimedOut means another live process holds the name, and any
    // other outcome that is not an acquisition is an error.
    const ce::MutexWait wait = mutex_->wait(0);
    if (wait == ce::MutexWait::TimedOut) return false;
    if (!ce::isAcquired(wait)) {
        return ce::Error::of(ce::Errc::Io, root_.ipcDir().string(),
                             "cannot take the named mutex of the window");
    }

    // This process holds the name: a socket file left by a first copy that died is stale.
    auto fail = [this](ce::Error error) -> ce::Result<bool> {
        // Undoes the listener and the mutex so a later call starts again from the wait; mutex_ is
        // kept and reused.
        listener_.reset();
        (void)mutex_->release();
        return error;
    };
    const std::string name = socketName(name_);
    auto address = SocketAddress::of(root_, name);
    if (!address) return fail(address.error());
    std::error_code ec;
    // A leftover file would make bind fail with EADDRINUSE.
    std::filesystem::remove(socketPath(), ec);
    listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener_) return fail(ce::Error::io(socketPath().string(), errno, "socket"));
    if (::bind(listener_.get(), address->data(), address->size()) != 0) {
        return fail(ce::Error::io(socketPath().string(), errno, "bind"));
    }
    if (::listen(listener_.get(), 8) != 0) {
        return fail(ce::Error::io(socketPath().string(), errno, "listen"));
    }
    notifier_ = new QSocketNotifier(listener_.get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { acceptConnections(); });
    first_ = true;
    const std::lock_guard lock(gHeldMutex);
    gHeld.insert(key);
    return true;
}

void SingleInstance::acceptConnections() {
    for (;;) {
        ce::UniqueFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd) {
            if (errno == EINTR) continue;
            return;  // EAGAIN: none waiting; anything else: the next readiness tries again
        }
        ucred peer{};
        socklen_t length = sizeof peer;
        // SO_PEERCRED gives the connecting process's user; a rejected descriptor closes as fd
        // leaves scope at the continue.
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
            peer.uid != ::getuid()) {
            continue;  // only the device owner's own programs may ask
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = std::move(fd);
        connection->notifier =
            std::make_unique<QSocketNotifier>(connection->fd.get(), QSocketNotifier::Read);
        // The raw pointer holds while the connection is in connections_; dropConnection disables
        // its notifier before erasing it.
        Connection* raw = connection.get();
        connect(raw->notifier.get(), &QSocketNotifier::activated, this,
                [this, raw] { readConnection(raw); });
        connections_.push_back(std::move(connection));
    }
}

void SingleInstance::readConnection(Connection* connection) {
    // Reads until the socket would block, so a request split across events still collects: "activ"
    // then "ate\n" match on the second event. The text up to the first newline must be exactly the
    // request; anything else, or more than kMaxLine bytes without a newline, drops the peer
    // unanswered.
    char buffer[kMaxLine];
    for (;;) {
        const ssize_t got = ::recv(connection->fd.get(), buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got <= 0) break;  // the peer went away without a whole request
        connection->line.append(buffer, static_cast<std::size_t>(got));
        const auto end = connection->line.find('\n');
        if (end == std::string::npos) {
            if (connection->line.size() > kMaxLine) break;
            continue;
        }
        const bool activate = connection->line.substr(0, end + 1) == kRequest;
        if (activate) (void)ce::sendAll(connection->fd.get(), kAnswer);
        // The answer goes out and the connection closes before the window is raised and the signal
        // emitted, so the asking start is not kept waiting on them.
        dropConnection(connection);
        if (activate) {
            if (window_) bringToFront(window_);
            emit activateRequested();
        }
        return;
    }
    dropConnection(connection);
}

void SingleInstance::dropConnection(Connection* connection) {
    connection->notifier->setEnabled(false);
    const auto it = std::find_if(connections_.begin(), connections_.end(),
                                 [connection](const auto& c) { return c.get() == connection; });
    if (it == connections_.end()) return;
    // The notifier may be the sender of the signal being handled: it goes once that returns.
    (*it)->notifier.release()->deleteLater();
    connections_.erase(it);
}

ce::Status SingleInstance::requestActivate(std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    const std::string path = socketPath().string();
    auto address = SocketAddress::of(root_, socketName(name_));
    if (!address) return address.error();
    for (;;) {
        // A fresh blocking socket for each attempt: connect and sendAll may wait, and only reading
        // the answer is bounded by the deadline.
        const ce::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd) return ce::Error::io(path, errno, "socket");
        if (::connect(fd.get(), address->data(), address->size()) == 0) {
            if (!ce::sendAll(fd.get(), kRequest)) return ce::Error::io(path, errno, "send");
            std::string line;
            while (line.find('\n') == std::string::npos && line.size() <= kMaxLine) {
                // Rounding up turns a remainder such as 0.3 ms into a 1 ms poll rather than 0;
                // after a timed-out poll, the next pass finds no time left and reports TimedOut.
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
                if (left.count() <= 0) {
                    return ce::Error::of(ce::Errc::TimedOut, path, "no answer to activate");
                }
                pollfd entry{fd.get(), POLLIN, 0};
                const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
                if (ready < 0 && errno == EINTR) continue;
                if (ready < 0) return ce::Error::io(path, errno, "poll");
                if (ready == 0) continue;
                char buffer[kMaxLine];
                const ssize_t got = ::recv(fd.get(), buffer, sizeof buffer, 0);
                if (got < 0 && errno == EINTR) continue;
                // End of stream or an error stops reading; a first copy that dropped the request
                // leaves the line empty, which gives Refused.
                if (got <= 0) break;
                line.append(buffer, static_cast<std::size_t>(got));
            }
            if (line == kAnswer) return {};
            return ce::Error::of(ce::Errc::Refused, path, "the first copy did not say ok");
        }
        // The first copy may hold the mutex but not listen yet: try again until the deadline.
        if (errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN && errno != EINTR) {
            return ce::Error::io(path, errno, "connect");
        }
        if (Clock::now() >= deadline) {
            return ce::Error::of(ce::Errc::NotFound, path, "no first copy answers");
        }
        // The deadline is checked before each pause, so a zero timeout still makes one attempt,
        // and the wait may pass the deadline by up to one pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void SingleInstance::bringToFront(QWidget* window) {
    if (window == nullptr) return;
    if (window->isMinimized()) window->showNormal();
    if (!window->isVisible()) window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace ceui
