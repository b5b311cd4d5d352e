#include "platform/files/file_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/device_path.h"
#include "platform/base/text.h"
#include "tests/support/fifo_release.h"
#include "tests/support/temp_device.h"

namespace fs = std::filesystem;
using orlavo::test::returnsWithoutFifoPeer;
using orlavo::test::TempDevice;

namespace {

std::string readAll(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

class FileOpenTest : public ::testing::Test {
  protected:
    TempDevice device;
};

TEST_F(FileOpenTest, ARegularFileOpensForBlockingUse) {
    device.write("Orlavo/storage.dat", "stored");
    const auto root = device.root();

    const ce::UniqueFd byHost = ce::openRegularFile(device.fs("Orlavo/storage.dat"), O_RDONLY);
    ASSERT_TRUE(byHost);
    EXPECT_EQ(readAll(byHost.get()), "stored");
    const ce::UniqueFd byDevice = ce::openDeviceFile(root, u"\\ORLAVO\\Storage.DAT", O_RDONLY);
    ASSERT_TRUE(byDevice);
    EXPECT_EQ(::fcntl(byDevice.get(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(byDevice.get(), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(readAll(byDevice.get()), "stored");

    const ce::UniqueFd created =
        ce::openDeviceFile(root, u"\\Orlavo\\sync.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_TRUE(created);
    EXPECT_TRUE(fs::is_regular_file(device.fs("Orlavo/sync.tmp")));
}

// A FIFO where a store, a sync file, a test-run file or a language file belongs once kept the
// program in open() for good, holding the store's mutex; it and everything else that is not a
// regular file is refused at once, for every way the programs open their files.
TEST_F(FileOpenTest, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
    fs::create_directories(device.fs("Orlavo/folder.dat"));
    ASSERT_EQ(::mkfifo(device.fs("Orlavo/fifo.dat").c_str(), 0600), 0);
    fs::create_symlink("fifo.dat", device.fs("Orlavo/link.dat"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = device.fs("Orlavo/socket.dat").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    const auto root = device.root();
    const fs::path fifo = device.fs("Orlavo/fifo.dat");
    const auto resolvedFifo = ce::resolveDevicePath(root, u"\\Orlavo\\fifo.dat");
    ASSERT_TRUE(resolvedFifo);
    for (const char* name : {"folder.dat", "fifo.dat", "link.dat", "socket.dat"}) {
        const std::u16string devicePath = u"\\Orlavo\\" + ce::toUtf16(name);
        for (const int flags : {O_RDONLY, O_WRONLY, O_RDWR, O_WRONLY | O_CREAT | O_TRUNC, O_PATH}) {
            SCOPED_TRACE(std::string(name) + " flags " + std::to_string(flags));
            bool opened = true;
            EXPECT_TRUE(returnsWithoutFifoPeer(fifo, [&] {
                opened = bool(ce::openRegularFile(device.fs("Orlavo") / name, flags, 0600)) ||
                         bool(ce::openDeviceFile(root, devicePath, flags, 0600));
            }));
            EXPECT_FALSE(opened);
        }
    }
    for (const auto opener : {&ce::detail::openBeneath, &ce::detail::openByWalk}) {
        bool opened = true;
        EXPECT_TRUE(returnsWithoutFifoPeer(fifo, [&] {
            opened = bool(opener(resolvedFifo->fsDir, resolvedFifo->below, O_RDONLY, 0));
        }));
        EXPECT_FALSE(opened);
    }
    ::close(sock);
}

class LinkSwapTest : public FileOpenTest {
  protected:
    void SetUp() override {
        device.write("Real/data.txt", "inside");
        device.write("Other/data.txt", "also inside");
        fs::create_directories(device.path() / "outside");
        std::ofstream(device.path() / "outside/data.txt") << "outside";
        fs::create_directory_symlink("Real", device.fs("Link"));
    }

    // Points fs/Link somewhere else, as one rename would.
    void pointLinkTo(const fs::path& target) const {
        fs::remove(device.fs("Link"));
        fs::create_directory_symlink(target, device.fs("Link"));
    }
};

// A descriptor stands for the file found when it was opened: reading it after the folder link
// was turned outside still reads the device's file, and a new open through the link is refused.
TEST_F(LinkSwapTest, AnOpenFileStaysTheOneFoundInsideTheDevice) {
    const auto root = device.root();
    const ce::UniqueFd fd = ce::openDeviceFile(root, u"\\link\\DATA.txt", O_RDONLY);
    ASSERT_TRUE(fd);
    pointLinkTo(device.path() / "outside");
    EXPECT_EQ(readAll(fd.get()), "inside");
    EXPECT_FALSE(ce::openDeviceFile(root, u"\\Link\\data.txt", O_RDONLY));
    pointLinkTo("../../outside");
    EXPECT_FALSE(ce::openDeviceFile(root, u"\\Link\\data.txt", O_RDONLY));
    pointLinkTo("Other");
    const ce::UniqueFd other = ce::openDeviceFile(root, u"\\Link\\data.txt", O_RDONLY);
    ASSERT_TRUE(other);
    EXPECT_EQ(readAll(other.get()), "also inside");
}

// Between resolving the path and opening it, the resolved folder itself is replaced by a link.
// The kernel's confined open follows a link only while it stays below fs/; the walk used where
// the kernel has no confined open follows none.
TEST_F(LinkSwapTest, ALinkSwappedInAfterResolvingCannotLeadTheOpenOutside) {
    const auto root = device.root();
    const auto resolved = ce::resolveDevicePath(root, u"\\Link\\data.txt");
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->below, fs::path("Real/data.txt"));
    fs::rename(device.fs("Real"), device.fs("Moved"));

    const struct {
        fs::path target;
        bool beneathOpens;
    } cases[] = {
        {device.path() / "outside", false},
        {"../outside", false},
        {device.fs("Moved"), false},  // an absolute link is refused even when it stays inside
        {"Moved", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.string());
        fs::remove(device.fs("Real"));
        fs::create_directory_symlink(c.target, device.fs("Real"));
        const ce::UniqueFd beneath =
            ce::detail::openBeneath(resolved->fsDir, resolved->below, O_RDONLY, 0);
        EXPECT_EQ(bool(beneath), c.beneathOpens);
        if (beneath) {
            EXPECT_EQ(readAll(beneath.get()), "inside");
        }
        EXPECT_FALSE(ce::detail::openByWalk(resolved->fsDir, resolved->below, O_RDONLY, 0));
    }

    // Without any link on the way, both open the file.
    fs::remove(device.fs("Real"));
    fs::rename(device.fs("Moved"), device.fs("Real"));
    for (const auto opener : {&ce::detail::openBeneath, &ce::detail::openByWalk}) {
        const ce::UniqueFd fd = opener(resolved->fsDir, resolved->below, O_RDONLY, 0);
        ASSERT_TRUE(fd);
        EXPECT_EQ(readAll(fd.get()), "inside");
    }
}

}  // namespace
