// A save either replaces the whole store or leaves the old one exactly as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "core/file_io.h"
#include "core/orv_list.h"
#include "store_test_support.h"

namespace orlavo {
namespace {

using test::Bytes;

void fill(ORVList& list, int count) {
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<ORVItem>();
        item->actionType = i % 2 == 0 ? SEND_SMS : CALL_FORWARD;
        item->phone = u"+4917012345";
        item->smsText = u"text";
        item->occurrenceType = i % 3 == 0 ? kMonthly : kWeekly;
        ASSERT_NE(list.append(std::move(item)), nullptr);
    }
}

// A store in a folder of its own, saved once with a few events.
class StoreSave : public ::testing::Test {
  protected:
    void SetUp() override {
        list.setPath(dir / "storage.dat");
        fill(list, 3);
        ASSERT_TRUE(list.save());
        before = test::readFile(list.path());
    }

    // Nothing but the store is in the folder: no temporary file was left behind.
    void expectOnlyTheStore() const {
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"storage.dat"}));
    }

    test::TempFolder dir;
    ORVList list;
    Bytes before;
};

TEST_F(StoreSave, AFailedWriteAtAnyPointLeavesTheOldStore) {
    fill(list, 2);
    list.remove(list.head());
    MemoryWriter counter;
    ASSERT_TRUE(list.save(counter));
    const std::uint64_t writes = counter.writeCount();
    ASSERT_GT(writes, 50u);

    for (std::uint64_t n = 1; n <= writes; ++n) {
        list.setWriteFaultForTesting(n);
        EXPECT_FALSE(list.save()) << n;
        EXPECT_EQ(test::readFile(list.path()), before) << n;
        expectOnlyTheStore();
    }

    list.setWriteFaultForTesting(writes + 1);  // one past the last write: nothing fails
    ASSERT_TRUE(list.save());
    EXPECT_EQ(test::readFile(list.path()), counter.bytes());
    expectOnlyTheStore();
}

TEST_F(StoreSave, AnUnwritableRecordFailsTheSaveAndKeepsTheStore) {
    list.head()->smsText = std::u16string(40000, u'x');
    EXPECT_FALSE(list.save());
    EXPECT_EQ(test::readFile(list.path()), before);
    expectOnlyTheStore();
}

TEST_F(StoreSave, KeepsThePermissionsOfTheStore) {
    struct stat st {};
    ASSERT_EQ(::stat(list.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a first store is private to its owner";

    ASSERT_EQ(::chmod(list.path().c_str(), 0640), 0);
    fill(list, 1);
    ASSERT_TRUE(list.save());
    ASSERT_EQ(::stat(list.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(StoreSaveTarget, FailsWithoutAPlaceToWrite) {
    test::TempFolder dir;
    ORVList list;
    EXPECT_FALSE(list.save());  // no path
    list.setPath(dir / "missing" / "storage.dat");
    EXPECT_FALSE(list.save());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// A save that fails says why: the step that failed with the system's error, or the record that
// cannot be written; the folder keeps no temporary file.
TEST(StoreSaveCause, EachFailureNamesItsCause) {
    struct Case {
        const char* name;
        void (*prepare)(const std::filesystem::path& dir, ORVList& list);
        const char* file;  // the store's path under the folder; empty for none
        ce::Errc code;
        int sysErrno;
        const char* cause;  // the message after "<file>: "
    };
    const std::vector<Case> cases = {
        {"no folder to hold it", [](const std::filesystem::path&, ORVList&) {},
         "missing/storage.dat", ce::Errc::Io, ENOENT,
         "cannot create the new file in its folder: No such file or directory"},
        {"a folder where the file belongs",
         [](const std::filesystem::path& dir, ORVList&) {
             std::filesystem::create_directory(dir / "storage.dat");
         },
         "storage.dat", ce::Errc::Io, EISDIR,
         "cannot put the new file in its place: Is a directory"},
        {"a record too long for its length field",
         [](const std::filesystem::path&, ORVList& list) {
             list.head()->smsText = std::u16string(40000, u'x');
         },
         "storage.dat", ce::Errc::Refused, 0, "record 1 (uid 1) is too long to be written"},
        {"a failed write",
         [](const std::filesystem::path&, ORVList& list) { list.setWriteFaultForTesting(3); },
         "storage.dat", ce::Errc::Io, 0, "writing the new file failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder dir;
        ORVList list;
        fill(list, 2);
        c.prepare(dir.path(), list);
        list.setPath(dir / c.file);
        const ce::Status saved = list.save();
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.code(), c.code);
        EXPECT_EQ(saved.error().sysErrno, c.sysErrno);
        EXPECT_EQ(saved.error().message(), (dir / c.file).string() + ": " + c.cause);
        for (const auto& name : dir.names())
            EXPECT_EQ(name.rfind(".storage.dat.", 0), std::string::npos);
    }
}

// A write error of the device itself (not an injected one) surfaces when the buffer goes out, and
// stays: the writer refuses everything after it.
TEST(FileWriterErrors, ADeviceThatRefusesBytesFailsTheFlush) {
    UniqueFd fd(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    if (!fd) GTEST_SKIP() << "no /dev/full";
    FileWriter out(std::move(fd));
    EXPECT_TRUE(out.writeLe<std::uint32_t>(1));
    EXPECT_FALSE(out.flush());
    EXPECT_TRUE(out.failed());
    EXPECT_FALSE(out.writeLe<std::uint32_t>(2));
    EXPECT_FALSE(out.close());
}

}  // namespace
}  // namespace orlavo
