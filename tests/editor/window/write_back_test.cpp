// An event runs while the editor is open: the runner's write-back reaches the editor through the
// change listener, its row shows the new state, and the editor's next save keeps it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include "core/change_listener.h"
#include "core/locked_store.h"
#include "core/store_identity.h"
#include "editor/model/command_ids.h"
#include "editor/model/list_controller.h"
#include "editor/model/row_look.h"
#include "editor/window/main_window.h"
#include "runner_device.h"
#include "tests/support/eventually.h"
#include "window_test_support.h"

namespace orlavo::editor {
namespace {

TEST(WriteBackWhileOpen, TheRowShowsTheRunnersStateAndTheNextSaveKeepsIt) {
    orlavo::test::RunnerDevice device;
    ORVItem skipped = orlavo::test::programEvent(1, u"skipped");
    skipped.skipNext = 1;
    skipped.occurrenceType = kWeekly;
    device.saveStore({skipped});

    StringTable texts = test::englishTable();
    EditorContext context(device.device(), texts);
    context.moduleFolder = std::u16string(orlavo::test::kOrlavoFolder);
    auto identity = StoreIdentity::at(device.root(), orlavo::test::kStorePath);
    ASSERT_TRUE(identity.has_value());
    LockedStore store(*identity, device.device());
    SharedEventList events;
    {
        auto access = events.access();
        access->setDevice(&device.device());
        ASSERT_TRUE(store.lockedLoad(access.list()).ok());
    }
    DeviceStoreBackend backend(store, nullptr);
    ListController controller(events, backend, [&] { return device.now(); });
    controller.start(false);
    MainWindow window(context, controller);
    window.showRows();
    QAction* skip = ceui::findCommand(window.actionMenu(), kCmdSkipNext);
    ASSERT_EQ(skip->text(), QStringLiteral("Undo skip next"));

    auto listener = ChangeListener::start(*identity, context.moduleFolder, events, [&window] {
        QMetaObject::invokeMethod(&window, "storageChanged", Qt::QueuedConnection);
    });
    ASSERT_NE(listener, nullptr);

    // The skipped occurrence comes due: the runner performs nothing, clears the flag and writes
    // it back, and the editor answers at once.
    EXPECT_EQ(device.runRunner(orlavo::test::scheduledCommandLine(device.now(), "1")), 0);
    EXPECT_TRUE(orlavo::test::eventually([&] {
        QCoreApplication::processEvents();
        return skip->text() == QStringLiteral("Skip next");
    }));
    {
        auto access = events.access();
        EXPECT_EQ(stateMark(*access->find(1), device.now()), StateMark::kNone);
    }

    // The next save writes the list as it is now: the runner's cleared flag stays cleared.
    window.onCommand(kCmdDuplicate);
    const auto stored = device.loadStore();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].skipNext, 0);
    EXPECT_EQ(stored[1].skipNext, 0);
    listener->stop();
}

}  // namespace
}  // namespace orlavo::editor
