// The editor's start on a device, in the test process: the refusals before a window exists, and
// the store repaired at start.
#include "editor/window/editor_start.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaObject>
#include <filesystem>

#include "core/byte_io.h"
#include "core/orv_list.h"
#include "core/settings.h"
#include "model_test_support.h"
#include "platform/ui/message_box.h"
#include "window_test_support.h"

namespace orlavo::editor {
namespace {

// The install folder in device form, with backslashes and a trailing one; the helpers below name
// the same folder in host form.
constexpr std::u16string_view kFolder = u"\\Program Files\\Orlavo\\";

// Each test gets a fresh temporary device with the folder already made. The helpers add the
// language file, the engine and the store, so each test adds only what it needs.
class EditorStartTest : public ::testing::Test {
  protected:
    EditorStartTest() { device.makeFolder("fs/Program Files/Orlavo"); }

    void writeLanguageFile() const {
        device.write("Program Files/Orlavo/local.dat", test::languageFile(test::kEnglishTexts));
    }
    void installEngine() const {
        device.install(ENGINE_LIBRARY, "Program Files/Orlavo/Orlavo.dll");
    }
    std::filesystem::path storePath() const {
        return device.fs("Program Files/Orlavo/storage.dat");
    }

    // Writes RESTART events with the given uids and times. A failing ASSERT in this void helper
    // ends only the helper, not the test.
    void writeStore(const std::vector<std::pair<std::uint32_t, ce::FileTime>>& events) const {
        ORVList list;
        for (const auto& [uid, time] : events) {
            auto item = test::event(RESTART, time);
            item->uid = uid;
            ASSERT_NE(list.append(std::move(item)), nullptr);
        }
        list.setPath(storePath());
        ASSERT_TRUE(list.save().ok());
    }

    // A failed load fails the test through EXPECT but does not stop the helper from returning a
    // list.
    std::vector<std::uint32_t> storedUids() const {
        ORVList list;
        list.setPath(storePath());
        EXPECT_TRUE(list.load().ok());
        std::vector<std::uint32_t> uids;
        for (const ORVItem& item : list) uids.push_back(item.uid);
        return uids;
    }

    // Runs the editor until its window is shown, then ends it.
    int runToWindow() const {
        StartHooks hooks;
        // Queues the window's close and the application's quit, so both run once the event loop
        // regains control and runEditor returns without a user.
        hooks.shown = [](QWidget& window) {
            QMetaObject::invokeMethod(&window, "close", Qt::QueuedConnection);
            QMetaObject::invokeMethod(qApp, "quit", Qt::QueuedConnection);
        };
        return runEditor(device.device(), std::u16string(kFolder), hooks);
    }

    orlavo::test::TempDevice device{orlavo::test::CreatedBy{CEDEVICE}};
};

// With no local.dat the editor shows one fixed English error box and returns 0.
TEST_F(EditorStartTest, WithoutTheLanguageFileTheFixedEnglishMessageAndZero) {
    installEngine();
    ceui::MessageBoxAnswers answers;
    EXPECT_EQ(runToWindow(), 0);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, QStringLiteral("Can't find resource file!"));
    EXPECT_EQ(answers.shown()[0].caption, QStringLiteral("Info"));
    EXPECT_EQ(answers.shown()[0].icon, ceui::MessageIcon::Error);
}

// With the language file but no engine the result is -1 and the box has a different caption.
TEST_F(EditorStartTest, WithoutTheEngineItsMessageAndMinusOne) {
    writeLanguageFile();
    ceui::MessageBoxAnswers answers;
    EXPECT_EQ(runToWindow(), -1);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, QStringLiteral("The scheduling engine is missing."));
    EXPECT_EQ(answers.shown()[0].caption, QStringLiteral("Orlavo"));
}

// Two stored events share uid 4. At start the first keeps 4 and the second gets 7, the store is
// saved, and no message is shown.
TEST_F(EditorStartTest, ASharedIdentifierIsRenumberedAndSaved) {
    writeLanguageFile();
    installEngine();
    // One day after local now, so neither event is outdated.
    const ce::FileTime future = device.device().clock().localNow() + ce::kTicksPerDay;
    writeStore({{4, future}, {4, future}});
    ceui::MessageBoxAnswers answers;
    EXPECT_EQ(runToWindow(), 0);
    EXPECT_TRUE(answers.shown().empty());
    EXPECT_EQ(storedUids(), (std::vector<std::uint32_t>{4, 7}));
}

// By the test name, these settings turn on deleting outdated events, and with every event a day
// old the store file itself is removed.
TEST_F(EditorStartTest, OnlyOutdatedEventsWithDeleteOutdatedDeleteTheStore) {
    writeLanguageFile();
    installEngine();
    ASSERT_TRUE(writeGeneralSettings(**device.device().registry(), GeneralSettings{1, 0, 0}));
    const ce::FileTime past = device.device().clock().localNow() - ce::kTicksPerDay;
    writeStore({{1, past}, {2, past}});
    EXPECT_EQ(runToWindow(), 0);
    EXPECT_FALSE(std::filesystem::exists(storePath()));
}

}  // namespace
}  // namespace orlavo::editor
