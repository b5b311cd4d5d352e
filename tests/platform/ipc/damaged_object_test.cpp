// Object files cut short before a process opens the object: the process gets a rebuilt object or
// a refusal, and ends normally. Each user is a real process, so that a fault shows as its death
// by a signal rather than as the end of the test run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ipc_test_support.h"
#include "platform/ipc/ipc_object.h"

namespace orlavo::test {
namespace {

namespace fs = std::filesystem;

struct Damage {
    char kind;  // 'm' mutex, 'e' event: the prefix of the child's commands and of the file
    off_t size;
    const char* what;
};

// Nothing left, a few bytes, and a whole header without the object behind it.
constexpr Damage kDamages[] = {
    {'m', 0, "mutex cut to nothing"},
    {'m', 3, "mutex cut to a few bytes"},
    {'m', sizeof(ce::detail::ObjectHeader), "mutex cut after its header"},
    {'e', 0, "event cut to nothing"},
    {'e', 3, "event cut to a few bytes"},
    {'e', sizeof(ce::detail::ObjectHeader), "event cut after its header"},
};

class DamagedObjectTest : public ::testing::Test {
  protected:
    static std::string command(const Damage& damage, const std::string& verb,
                               const std::string& name) {
        return std::string(1, damage.kind) + verb + " " + name;
    }

    // What a successful use of a working object answers.
    static std::string used(const Damage& damage) {
        return damage.kind == 'm' ? "acquired" : "signaled";
    }

    // The one file of that kind in .ipc (each case uses a fresh root).
    fs::path objectFile(char kind) const {
        fs::path found;
        for (const auto& entry : fs::directory_iterator(root_->path() / ".ipc")) {
            const auto name = entry.path().filename().string();
            if (name.size() > 2 && name[0] == kind && name[1] == '.') {
                EXPECT_TRUE(found.empty()) << "more than one object file";
                found = entry.path();
            }
        }
        EXPECT_FALSE(found.empty()) << "no object file";
        return found;
    }

    void cut(const Damage& damage) const {
        ASSERT_EQ(::truncate(objectFile(damage.kind).c_str(), damage.size), 0);
    }

    // The user must end by returning from main, not by a signal.
    static void expectNormalEnd(Child& user) {
        const int status = user.finish();
        EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    void SetUp() override { fresh(); }
    void fresh() { root_ = std::make_unique<TempDeviceRoot>(); }

    std::unique_ptr<TempDeviceRoot> root_;
};

TEST_F(DamagedObjectTest, AFileNobodyHoldsIsRebuiltByCreateAndRefusedByOpen) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        fresh();
        {
            Child maker(root_->path());
            ASSERT_EQ(maker.call(command(damage, "create", "obj")), "created");
            ASSERT_EQ(maker.call(command(damage, "close", "obj")), "ok");
        }
        cut(damage);

        Child user(root_->path());
        EXPECT_EQ(user.call(command(damage, "open", "obj")), "failed");
        EXPECT_EQ(user.call(command(damage, "use", "obj")), used(damage));
        expectNormalEnd(user);
    }
}

TEST_F(DamagedObjectTest, ALiveObjectWhoseFileIsCutIsRefusedToOtherProcesses) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        fresh();
        Child holder(root_->path());
        ASSERT_EQ(holder.call(command(damage, "create", "obj")), "created");
        cut(damage);

        Child user(root_->path());
        EXPECT_EQ(user.call(command(damage, "open", "obj")), "failed");
        EXPECT_EQ(user.call(command(damage, "use", "obj")), "failed");
        expectNormalEnd(user);
    }
}

TEST_F(DamagedObjectTest, AProcessHoldingTheObjectGetsNoFurtherHandleAfterItsFileWasCut) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        fresh();
        Child user(root_->path());
        ASSERT_EQ(user.call(command(damage, "create", "obj")), "created");
        cut(damage);

        EXPECT_EQ(user.call(command(damage, "use", "obj")), "failed");
        EXPECT_EQ(user.call(command(damage, "open", "obj")), "failed");
        expectNormalEnd(user);
    }
}

}  // namespace
}  // namespace orlavo::test
