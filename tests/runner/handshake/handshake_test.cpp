// The runner's write-back meeting an editor across processes: OrlavoUtil.exe (or the write-back
// alone with a shortened answer time-out) against an editor stand-in running the change listener.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "core/change_handshake.h"
#include "platform/ipc/named_event.h"
#include "runner_device.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"

namespace orlavo::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

ORVItem skippedProgram(std::uint32_t uid) {
    ORVItem event = programEvent(uid, u"skipped");
    event.skipNext = 1;
    event.snoozeCount = 3;
    return event;
}

class HandshakeTest : public ::testing::Test {
  protected:
    std::unique_ptr<ChildProcess> startEditor() {
        auto editor = std::make_unique<ChildProcess>(
            std::vector<std::string>{EDITOR_STANDIN, device.path().string()});
        EXPECT_TRUE(editor->waitForLine("ready"));
        return editor;
    }

    // The editor's list as "list uid:skipNext:snoozeCount ...", read after every line it wrote
    // before; the notices among those are counted.
    std::string editorList(ChildProcess& editor, int* notices = nullptr) {
        EXPECT_TRUE(editor.writeLine("list"));
        for (;;) {
            const auto line = editor.readLine();
            if (!line) return {};
            if (line->rfind("list", 0) == 0) return *line;
            if (*line == "notice" && notices) ++*notices;
        }
    }

    ChildProcess startWriteBack(std::uint32_t uid, std::chrono::milliseconds answerTimeout) {
        return ChildProcess({WRITE_BACK_CHILD, device.path().string(), std::to_string(uid),
                             std::to_string(answerTimeout.count()), "dismiss"});
    }

    RunnerDevice device;
};

TEST_F(HandshakeTest, WithoutEditorTheStoreIsWrittenAndNothingWaits) {
    device.saveStore({skippedProgram(1)});
    // runRunner waits 120 s at most, well short of the 180 s an unanswered handshake would take.
    EXPECT_EQ(device.runRunner(scheduledCommandLine(device.now(), "1")), 0);
    EXPECT_EQ(device.loadStore().front().skipNext, 0);
    EXPECT_FALSE(device.exists(kSyncPath));
}

TEST_F(HandshakeTest, RunningEditorGetsEveryChangeAndAnswersAtOnce) {
    device.saveStore({skippedProgram(1), programEvent(2, u"due")});
    auto editor = startEditor();
    EXPECT_EQ(device.runRunner(scheduledCommandLine(device.now(), "1,2")), 0);

    EXPECT_EQ(device.syncUid(), 2u);  // the last write-back's event
    int notices = 0;
    EXPECT_EQ(editorList(*editor, &notices), "list 1:0:0 2:0:0");
    EXPECT_EQ(notices, 2);
}

TEST_F(HandshakeTest, BusyEditorStillAnswersAndTakesTheChangeWhenFree) {
    device.saveStore({skippedProgram(1)});
    auto editor = startEditor();
    ASSERT_TRUE(editor->writeLine("busy"));
    ASSERT_TRUE(editor->waitForLine("busy"));

    // The runner is answered while the editor's main thread still holds its list.
    EXPECT_EQ(device.runRunner(scheduledCommandLine(device.now(), "1"), 60s), 0);
    ASSERT_TRUE(editor->writeLine("free"));
    ASSERT_TRUE(editor->waitForLine("free"));
    EXPECT_EQ(editorList(*editor), "list 1:0:0");
}

TEST_F(HandshakeTest, HungEditorCostsTheRunnerItsAnswerTimeOut) {
    device.saveStore({skippedProgram(1)});
    auto editor = startEditor();
    editor->signal(SIGSTOP);

    const auto begin = Clock::now();
    ChildProcess runner = startWriteBack(1, 2000ms);
    EXPECT_EQ(runner.readLine(), "result 1");
    EXPECT_GE(Clock::now() - begin, 2000ms);
    EXPECT_EQ(device.loadStore().front().skipNext, 0);
    editor->signal(SIGCONT);
}

TEST_F(HandshakeTest, EditorKilledMidHandshakeDoesNotHoldTheRunnerPastItsTimeOut) {
    device.saveStore({skippedProgram(1)});
    auto editor = startEditor();
    editor->signal(SIGSTOP);

    ChildProcess runner = startWriteBack(1, 5000ms);
    // The runner has signalled and waits.
    ASSERT_TRUE(eventually([&] { return device.exists(kSyncPath); }, 30s));
    editor->signal(SIGKILL);
    EXPECT_EQ(runner.readLine(60s), "result 1");
    EXPECT_EQ(runner.waitExit(), 0);
}

TEST_F(HandshakeTest, TestRunNeverSignalsTheEditor) {
    auto editor = startEditor();
    const std::u16string file = u"\\Program Files\\Orlavo\\orv0002.tmp";
    device.writeTestRunFile(file, {skippedProgram(1), programEvent(2, u"tested")});
    EXPECT_EQ(device.runRunner(u"/F=\"" + file + u"\" /TEST=\"1\" "), 0);
    int notices = 0;
    (void)editorList(*editor, &notices);
    EXPECT_EQ(notices, 0);
    EXPECT_FALSE(device.exists(kSyncPath));
}

// A FIFO where "sync.tmp" belongs: the runner neither waits in open() for a reader while it
// holds the store's mutex nor tells the editor, and the next runner does not wait for it.
TEST_F(HandshakeTest, ASyncFileThatIsAFifoFailsTheHandOverAndNothingWaits) {
    device.saveStore({skippedProgram(1), skippedProgram(2)});
    auto editor = startEditor();
    ASSERT_EQ(::mkfifo(device.host(kSyncPath).c_str(), 0600), 0);

    EXPECT_EQ(device.runRunner(scheduledCommandLine(device.now(), "1")), 0);
    EXPECT_EQ(device.loadStore().front().skipNext, 0);  // written before the hand-over
    int notices = 0;
    EXPECT_EQ(editorList(*editor, &notices), "list 1:1:3 2:1:3");
    EXPECT_EQ(notices, 0);

    std::filesystem::remove(device.host(kSyncPath));
    EXPECT_EQ(device.runRunner(scheduledCommandLine(device.now(), "2")), 0);
    EXPECT_EQ(device.syncUid(), 2u);
    EXPECT_EQ(editorList(*editor, &notices), "list 1:1:3 2:0:0");
    EXPECT_EQ(notices, 1);
}

// The editor's side: told of a change while "sync.tmp" is a FIFO, its listener still answers at
// once instead of waiting in open() for a writer, and takes no change.
TEST_F(HandshakeTest, TheEditorAnswersAtOnceWhenTheSyncFileIsAFifo) {
    device.saveStore({skippedProgram(1)});
    auto editor = startEditor();
    ASSERT_EQ(::mkfifo(device.host(kSyncPath).c_str(), 0600), 0);
    auto answer = ce::NamedEvent::create(device.root(), kNotifyContinueEvent);
    auto changed = ce::NamedEvent::open(device.root(), kStorageChangedEvent);
    ASSERT_TRUE(answer && changed);

    ASSERT_TRUE(changed->set());
    EXPECT_EQ(answer->wait(60'000), ce::EventWait::Signaled);
    int notices = 0;
    EXPECT_EQ(editorList(*editor, &notices), "list 1:1:3");
    EXPECT_EQ(notices, 0);
}

}  // namespace
}  // namespace orlavo::test
