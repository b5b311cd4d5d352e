// What orlavoctl tells a person about a store it cannot read to its end or cannot save: the file,
// the record and the byte where reading stopped, the cause, and what was left out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli_test_support.h"
#include "core/byte_io.h"
#include "core/store_format.h"

namespace orlavo::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kNow = "2009-04-27 10:30:15";

Bytes recordBytes(const ORVItem& event) {
    MemoryWriter out;
    EXPECT_TRUE(event.write(out));
    return out.take();
}

Bytes storeBytes(const std::vector<Bytes>& records) {
    MemoryWriter out;
    EXPECT_TRUE(out.writeLe(kOrvListMagic) && out.writeLe(kFormatVersion) &&
                out.writeLe(kOrvListStoreVersion));
    Bytes bytes = out.take();
    for (const Bytes& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    return bytes;
}

ORVItem restart(std::uint32_t uid) {
    ORVItem event = record(uid);
    event.eventTime = at("2009-05-01 08:00:00");
    event.actionType = RESTART;
    return event;  // 40 bytes: 36 of schedule, the length and the code
}

ORVItem wifi(std::uint32_t uid) {
    ORVItem event = restart(uid);
    event.actionType = SWITCH_WIFI;
    event.actionParam = 1;
    return event;  // 42 bytes
}

// A RESTART record whose action length claims 6 bytes more than the code needs, which follow it.
Bytes restartWithSurplus(std::uint32_t uid) {
    Bytes bytes = recordBytes(restart(uid));
    bytes[36] = 8;
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6});
    return bytes;
}

std::vector<std::uint32_t> listedUids(const CtlResult& result) {
    std::vector<std::uint32_t> uids;
    for (const auto& event : result.json()) uids.push_back(event.at("uid"));
    return uids;
}

// Each store stops being readable at its third record, which begins at byte 88, or 94 after a
// record with surplus bytes. The list keeps the records before it; every reading command says
// where and why it stopped and what it left out, and a change is refused rather than drop the rest.
TEST(StoreProblems, AStoreDamagedAtItsTailIsReadUpToTheDamageWhichEveryCommandNames) {
    Bytes shortLength = recordBytes(wifi(3));
    shortLength[36] = 2;  // SWITCH_WIFI needs 4
    const Bytes wifiRecord = recordBytes(wifi(3));
    struct Case {
        const char* name;
        Bytes bytes;
        const char* stop;        // where and why reading stopped, after the file's name
        const char* leftOut;     // the part of the file after the last record kept
        const char* engineStop;  // the same for the engine's reader
        const char* engineLeftOut;
    };
    const std::vector<Case> cases = {
        {"an action length shorter than its code's fields",
         storeBytes({recordBytes(restart(1)), recordBytes(restart(2)), shortLength}),
         "record 3 at byte 88: action length 2 is shorter than its fields", "the 42 bytes",
         // The engine takes the length at its word and meets the 2 bytes after it as a record.
         "record 4 at byte 128: the data ends inside its schedule fields", "the 2 bytes"},
        {"a store cut inside its last record",
         storeBytes({recordBytes(restart(1)), recordBytes(restart(2)),
                     Bytes(wifiRecord.begin(), wifiRecord.end() - 1)}),
         "record 3 at byte 88: the data ends inside its action layer", "the 41 bytes",
         "record 3 at byte 88: the data ends inside its action layer", "the 41 bytes"},
        {"a cut record after one with surplus action bytes",
         storeBytes({recordBytes(restart(1)), restartWithSurplus(2),
                     Bytes(wifiRecord.begin(), wifiRecord.begin() + 10)}),
         "record 3 at byte 94: the data ends inside its schedule fields", "the 10 bytes",
         "record 3 at byte 94: the data ends inside its schedule fields", "the 10 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDevice device{at(kNow)};
        writeBytes(device.storeFile(), c.bytes);
        const std::string storeFile = device.storeFile().string();
        const std::string where = storeFile + ": " + c.stop + "; ";
        const std::string leftOut = std::string(c.leftOut) + " after its last readable record";

        for (const auto& source : std::vector<std::vector<std::string>>{
                 {"--store", storeFile}, {"--device", device.dir()}}) {
            SCOPED_TRACE(source[0]);
            std::vector<std::string> args = {"list", "--json"};
            args.insert(args.end(), source.begin(), source.end());
            const auto listed = runCtl(args);
            ASSERT_EQ(listed.exitCode, 0) << listed.err;
            EXPECT_EQ(listedUids(listed), (std::vector<std::uint32_t>{1, 2}));
            EXPECT_EQ(listed.err, "orlavoctl: warning: " + where + leftOut + " are left out\n");
        }

        const auto active = runCtl({"active", "--store", storeFile, "--at", kNow, "--json"});
        ASSERT_EQ(active.exitCode, 0) << active.err;
        EXPECT_EQ(active.err, "orlavoctl: warning: " + storeFile + ": " + c.engineStop +
                                  "; the engine reads no further, " + c.engineLeftOut +
                                  " after its last readable record are left out\n");

        const auto added =
            runCtl({"add", "--device", device.dir(), "--next24h", "09:00", "--restart"});
        EXPECT_EQ(added.exitCode, 1);
        EXPECT_EQ(added.err, "orlavoctl: " + where + "not changing the store, which would drop " +
                                 leftOut + "\n");
        EXPECT_EQ(readBytes(device.storeFile()), c.bytes);
    }
}

// A length longer than its code needs is valid and its surplus bytes are read: nothing is left
// out, so reading warns of nothing and a change goes through.
TEST(StoreProblems, SurplusActionBytesAreReadWithoutAWarningAndTheStoreCanBeChanged) {
    TestDevice device{at(kNow)};
    writeBytes(device.storeFile(), storeBytes({restartWithSurplus(1), recordBytes(wifi(2))}));
    const std::string storeFile = device.storeFile().string();

    for (const auto& args : std::vector<std::vector<std::string>>{
             {"list", "--store", storeFile, "--json"},
             {"list", "--device", device.dir(), "--json"},
             {"active", "--store", storeFile, "--at", kNow, "--json"}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const auto result = runCtl(args);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
    }

    const auto added = runCtl({"add", "--device", device.dir(), "--next24h", "09:00", "--restart"});
    EXPECT_EQ(added.exitCode, TestDevice::hasEngine() ? 0 : 3) << added.err;
    EXPECT_EQ(added.out, "4\n");  // a load keeps the next uid above every loaded one
    EXPECT_EQ(listedUids(runCtl({"list", "--device", device.dir(), "--json"})),
              (std::vector<std::uint32_t>{1, 2, 4}));
}

// A device's store of the older format is converted by the first command that reads it, as every
// program of the device converts it; the reading commands then go on with the converted store.
TEST(StoreProblems, EveryReadingCommandConvertsADeviceStoreOfTheOlderFormat) {
    // Once events are written alike in both formats, which differ only in the repeat block.
    Bytes older = storeBytes({recordBytes(restart(1)), recordBytes(wifi(2))});
    older[2] = static_cast<std::uint8_t>(kOldFormatVersion);
    for (const auto& command :
         std::vector<std::vector<std::string>>{{"list", "--wide"},
                                               {"list", "--json"},
                                               {"active", "--at", kNow, "--json"},
                                               {"next", "--uid", "2", "--at", kNow, "--json"},
                                               {"agenda", "--from", kNow, "--json"}}) {
        SCOPED_TRACE(command.back());
        TestDevice device{at(kNow)};
        writeBytes(device.storeFile(), older);
        std::vector<std::string> args = command;
        args.insert(args.end(), {"--device", device.dir()});
        const auto result = runCtl(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        const Bytes converted = readBytes(device.storeFile());
        ASSERT_GE(converted.size(), 4u);
        EXPECT_EQ(converted[2] | (converted[3] << 8), kFormatVersion);
    }
}

// A folder in which nothing can be created, for as long as it lives: without write permission, or
// for a user whom permissions do not stop, immutable. error() is why a creation fails there, or 0
// when the folder cannot be made read-only here.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        struct stat st {};
        if (::stat(folder_.c_str(), &st) == 0) mode_ = st.st_mode & 07777;
        ::chmod(folder_.c_str(), 0555);
        if (probe() != 0) return;
        fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            immutable_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        }
        (void)probe();
    }
    ~ReadOnlyFolder() {
        if (immutable_) {
            int flags = 0;
            if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                (void)::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
            }
        }
        if (fd_ >= 0) ::close(fd_);
        ::chmod(folder_.c_str(), mode_);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    int error() const { return error_; }

  private:
    int probe() {
        const auto file = folder_ / "probe";
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        error_ = fd < 0 ? errno : 0;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(file.c_str());
        }
        return error_;
    }

    std::filesystem::path folder_;
    mode_t mode_ = 0700;
    int fd_ = -1;
    bool immutable_ = false;
    int error_ = 0;
};

// A change that cannot be saved says why, in the words of the system's error, and changes nothing.
TEST(StoreProblems, ASaveThatFailsNamesItsCause) {
    TestDevice device{at(kNow)};
    const Bytes before = storeBytes({recordBytes(restart(1))});
    writeBytes(device.storeFile(), before);
    const std::string storeFile = device.storeFile().string();
    {
        const ReadOnlyFolder readOnly(device.storeFile().parent_path());
        if (readOnly.error() == 0) GTEST_SKIP() << "no folder can be made read-only here";
        const auto added =
            runCtl({"add", "--device", device.dir(), "--next24h", "09:00", "--restart"});
        EXPECT_EQ(added.exitCode, 1);
        EXPECT_EQ(added.err, "orlavoctl: cannot save the store " + storeFile +
                                 ": cannot create the new file in its folder: " +
                                 std::strerror(readOnly.error()) + "; nothing changed\n");
    }
    EXPECT_EQ(readBytes(device.storeFile()), before);
}

// A folder where the store file belongs cannot be read as a store, and says so.
TEST(StoreProblems, AFolderInPlaceOfTheStoreIsNamedAsSuch) {
    TestDevice device{at(kNow)};
    std::filesystem::create_directory(device.storeFile());
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"list", "--device", device.dir()},
             {"add", "--device", device.dir(), "--next24h", "09:00", "--restart"}}) {
        SCOPED_TRACE(args[0]);
        const auto result = runCtl(args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err,
                  "orlavoctl: " + device.storeFile().string() + ": is a folder, not a file\n");
    }
}

}  // namespace
}  // namespace orlavo::test
