// Several processes writing one device's registry at once lose no write and make no duplicate key.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "platform/base/text.h"

namespace orlavo::test {
namespace {

using RegistryProcessesTest = DeviceTest;

// Four writer processes each run the registry writer against the same device root, so every value
// and shared key below is written under contention.
TEST_F(RegistryProcessesTest, ConcurrentWritersLoseNothing) {
    constexpr int kWriters = 4;
    constexpr int kCount = 150;
    std::vector<RunningProgram> writers;
    for (int w = 0; w < kWriters; ++w) {
        // Each writer gets the device root, its id and the count, and runs in the fixture's
        // folder.
        writers.emplace_back(std::vector<std::string>{REGISTRY_WRITER, root.root().string(),
                                                      std::to_string(w), std::to_string(kCount)},
                             folder.path());
    }
    // All writers must finish before anything is read, and each must exit with 0, or the counts
    // below would describe a partial run.
    for (auto& writer : writers) {
        const auto result = writer.wait();
        EXPECT_EQ(result.exitCode, 0) << result.err;
    }

    const auto cu = ce::RegRoot::CurrentUser;
    auto writersKey = reg().openKey(cu, u"Test\\Writers");
    ASSERT_TRUE(writersKey);
    // With 4 writers of 150 values each, 600 distinct names must be present, so no write was lost.
    EXPECT_EQ(writersKey->valueNames()->size(), static_cast<std::size_t>(kWriters * kCount));
    // Every writer created the same shared keys: each exists once and holds every writer's value.
    EXPECT_EQ(reg().subkeyCount(cu, u"Test\\Shared"), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        const auto key = ce::toUtf16("Test\\Shared\\K" + std::to_string(i));
        for (int w = 0; w < kWriters; ++w) {
            EXPECT_EQ(
                reg().getDword(cu, u"Test\\Writers",
                               ce::toUtf16("w" + std::to_string(w) + "-" + std::to_string(i))),
                static_cast<std::uint32_t>(i));
            EXPECT_EQ(reg().getDword(cu, key, ce::toUtf16("w" + std::to_string(w))),
                      static_cast<std::uint32_t>(i));
        }
    }
    // The database is opened again after the writers end so that SQLite's integrity check sees the
    // file as they left it.
    auto db = ce::DeviceDb::open(root);
    ASSERT_TRUE(db);
    auto check = db->prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check);
    // The integrity check answers in its first row, and "ok" means no corruption was found.
    ASSERT_EQ(check->step(), ce::Query::Step::Row);
    EXPECT_EQ(check->columnText(0), "ok");
}

}  // namespace
}  // namespace orlavo::test
