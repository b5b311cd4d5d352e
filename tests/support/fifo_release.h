// For calls that must not block on a FIFO put where a file belongs: the call runs on a thread of
// its own, and when it has not returned within a generous bound, the FIFO's other end is opened
// (and closed again) until the call comes free, so that a call stuck in open() makes the test
// fail instead of hanging it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace orlavo::test {

// True when `call` returned by itself, without the FIFO's other end being opened.
template <typename Call>
bool returnsWithoutFifoPeer(const std::filesystem::path& fifo, Call call) {
    std::promise<void> done;
    std::future<void> returned = done.get_future();
    std::thread caller([&] {
        call();
        done.set_value();
    });
    const bool byItself = returned.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // A writer stuck in open() is let through by a reader that stays until the call returned, so
    // that its writes land in the pipe; a reader stuck in open() by a writer that closes at once,
    // so that it then reads the end of the file.
    int reader = -1;
    while (returned.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (reader < 0) reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }
    caller.join();
    if (reader >= 0) ::close(reader);
    return byItself;
}

}  // namespace orlavo::test
