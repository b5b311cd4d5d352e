// The editor on a running device, in a real window (run under Xvfb), driven through its widgets
// by taps and keys: New, "send SMS" to a contact with a text, once two minutes ahead, Done with
// the SMS warning answered; the store holds the event, the device has it armed, and with the
// device clock moved to just before it the SMS goes out. Then Edit it to weekly on two days, and
// the engine's next occurrences follow.
//
// Every dialog runs modally, so the test is a list of steps: each waits (polled, bounded) for its
// condition and then acts, and a step that opens a dialog leaves the later steps to run inside it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "editor/model/action_form.h"
#include "editor/model/command_ids.h"
#include "editor/model/schedule_form.h"
#include "editor/window/editor_start.h"
#include "editor/window/event_editor.h"
#include "editor/window/main_window.h"
#include "editor/window/warning_dialog.h"
#include "platform/base/text.h"
#include "platform/ui/contact_chooser.h"
#include "runner_device.h"

namespace orlavo::editor {
namespace {

namespace aid = action_ids;
namespace sid = schedule_ids;
using Clock = std::chrono::steady_clock;

// Steps polled from single-shot timers: a new timer for every tick, so that ticks go on inside the
// event loop of a dialog that a step opened.
class Script {
  public:
    // `ready` is polled on every tick until it returns true; then `act` runs once and the script
    // moves on to the next step.
    struct Step {
        std::string name;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void add(std::string name, std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back({std::move(name), std::move(ready), std::move(act)});
    }
    void start() {
        // Each step gets its own 120 seconds, counted from when the previous step acted (see the
        // reset after `++next_`), not from the start of the script.
        deadline_ = Clock::now() + std::chrono::seconds(120);
        schedule();
    }
    // An empty script counts as finished at once, and tick then does nothing.
    bool finished() const { return next_ == steps_.size(); }
    const std::string& failure() const { return failure_; }

  private:
    void schedule() {
        // A 20 ms one-shot timer. Only the tick that is running queues the next one, so there is
        // never more than one tick pending.
        QTimer::singleShot(20, [this] { tick(); });
    }
    void tick() {
        // Once finished or failed, no new timer is queued, so the ticks stop for good.
        if (finished() || !failure_.empty()) return;
        // The next tick is queued before anything can block. If `act` or the warning click opens a
        // modal dialog, that dialog's own event loop fires this timer, and the script goes on
        // inside it.
        schedule();
        // The SMS warning comes on each Done: it is answered wherever it shows.
        if (auto* warning = dynamic_cast<WarningDialog*>(QApplication::activeModalWidget())) {
            QTest::mouseClick(warning->softKeys()->button(ceui::SoftKey::Left), Qt::LeftButton);
            return;
        }
        Step& step = steps_[next_];
        // A step that is not ready yet only fails once its deadline has passed; until then the
        // tick just waits for the next timer.
        if (!step.ready()) {
            if (Clock::now() > deadline_) fail("timed out waiting for: " + step.name);
            return;
        }
        // The index moves on before `act` runs. While `act` is blocked inside a dialog, the nested
        // ticks have to see the next step, not run this one again.
        ++next_;
        deadline_ = Clock::now() + std::chrono::seconds(120);
        std::fprintf(stderr, "step: %s\n", step.name.c_str());
        step.act();
        // A failed ASSERT inside `act` only returns from that lambda, so it is checked here and
        // turned into a stop of the whole script.
        if (::testing::Test::HasFatalFailure()) fail("failed at: " + step.name);
    }
    void fail(std::string why) {
        failure_ = std::move(why);
        // Every event loop ends, the dialogs' and the main window's.
        QCoreApplication::exit(1);
    }

    // The steps in run order; `next_` indexes the one that is waiting, and `steps_.size()` means
    // done.
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    // The time by which the waiting step must become ready.
    Clock::time_point deadline_;
    // Empty while the script runs; the first failure's text is stored here, and every later tick
    // returns early.
    std::string failure_;
};

template <class T>
T* modal() {
    // Null when no modal widget is active or when it is not a `T`, which is what the `ready`
    // checks rely on.
    return dynamic_cast<T*>(QApplication::activeModalWidget());
}

template <class T>
T* control(EventEditor& editor, int id) {
    // `qobject_cast` gives null when the editor's control with this id is not a `T`.
    return qobject_cast<T*>(editor.control(id));
}

void tapWidget(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Opens a soft key's menu with a tap and taps the entry of `command`.
void tapMenuEntry(ceui::SoftKeyBar* keys, ceui::SoftKey key, int command) {
    // Tapping the soft key opens its menu; the entry is then clicked at the centre of its own
    // area, in the menu's coordinates.
    tapWidget(keys->button(key));
    QMenu* menu = keys->keyMenu(key);
    QAction* entry = ceui::findCommand(menu, command);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
}

// Picks a drop-down entry with the keys, as on the phone's pad.
void chooseWithKeys(QComboBox* list, int position) {
    list->setFocus();
    // Home first, so the result does not depend on the current entry. A position of -1 presses
    // Down no times and leaves the first entry chosen.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < position; ++i) QTest::keyClick(list, Qt::Key_Down);
}

void tapTab(EventEditor& editor, int index) {
    QTabBar* bar = editor.tabs()->tabBar();
    // The tab is clicked at the centre of its rectangle, given in the tab bar's coordinates.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

void tapRow(QAbstractItemView* view, int row) {
    // `visualRect` is relative to the viewport, so the click goes to the viewport and not to the
    // view itself.
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// Gives the index in `kOccurrenceEntries` of the entry with this code, which is the position that
// `chooseWithKeys` needs, or -1 if no entry has the code.
int occurrencePosition(std::uint32_t code) {
    for (std::size_t i = 0; i < std::size(kOccurrenceEntries); ++i)
        if (kOccurrenceEntries[i].code == code) return static_cast<int>(i);
    return -1;
}

// Formats the time as "YYYY-MM-DD hh:mm:ss", the same form as the text given to set-clock at the
// start of the test.
std::string deviceTimeText(ce::FileTime time) {
    const ce::SystemTime t = ce::fileTimeToSystemTime(time);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

TEST(EditorOnARunningDevice, NewSmsFiresAndAnEditToWeeklyMovesItsOccurrences) {
    orlavo::test::RunnerDevice device(orlavo::test::Product::kInstalledPackage);
    const std::string root = device.path().string();
    const std::string orlavoctl = std::string(BIN_DIR) + "/orlavoctl";
    // Runs a tool, expects exit code 0 and parses its output with exceptions off. Unparsable
    // output gives a discarded value instead of throwing, and the later `is_array` and size checks
    // catch it.
    const auto json = [&](std::vector<std::string> args) {
        const auto result = device.tool(std::move(args));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return nlohmann::json::parse(result.out, nullptr, false);
    };
    // The clock is set before the service starts, so the service starts from a known device time.
    ASSERT_EQ(device.tool({CEDEVICE, "set-clock", root, "2026-03-02 08:00:00"}).exitCode, 0);
    ASSERT_EQ(device.tool({CEDEVICE, "start", root}).exitCode, 0);
    // The destructor stops the service on every way out of the test, including an ASSERT that
    // returns early.
    struct StopService {
        const orlavo::test::RunnerDevice& device;
        std::string root;
        ~StopService() { (void)device.tool({CEDEVICE, "stop", root}); }
    } stopService{device, root};

    // The first contact is used. Its name and number come back in the stored `phone` field checked
    // later.
    const auto contacts = ce::readContacts(device.root());
    ASSERT_TRUE(contacts && !contacts->empty());
    const ce::Contact contact = contacts->front();

    Script script;
    MainWindow* window = nullptr;
    ce::FileTime when = 0;  // the once time: two whole minutes ahead of the device clock
    std::uint32_t uid = 0;
    nlohmann::json stored;

    // The steps in the order they run. The editor opens as a modal sheet, so every later step up
    // to "the sheet closed" runs in that sheet's event loop.
    script.add(
        "the main window", [&] { return window != nullptr && window->isVisible(); },
        [&] { tapMenuEntry(window->softKeys(), ceui::SoftKey::Left, kCmdNew); });
    script.add(
        "the new event's sheet", [&] { return modal<EventEditor>() != nullptr; },
        [&] {
            EventEditor& editor = *modal<EventEditor>();
            // The action drop-down is set first, because the contact button and the number and
            // text fields belong to the SMS page. The button then opens the chooser as a further
            // modal.
            chooseWithKeys(control<QComboBox>(editor, aid::kAction), actionPosition(SEND_SMS));
            tapWidget(editor.control(aid::kContact));
        });
    script.add(
        "the contact chooser", [&] { return modal<ceui::ContactChooser>() != nullptr; },
        [&] {
            ceui::ContactChooser& chooser = *modal<ceui::ContactChooser>();
            // The first row is picked and the left soft key accepts it. This closes the chooser,
            // and that is how the next step's condition becomes true.
            tapRow(chooser.list(), 0);
            tapWidget(chooser.softKeys()->button(ceui::SoftKey::Left));
        });
    script.add(
        "the recipient filled in",
        [&] {
            auto* editor = modal<EventEditor>();
            // A non-empty number field is the sign that the chooser has closed and has filled in
            // the recipient.
            return editor != nullptr &&
                   !control<QLineEdit>(*editor, aid::kNumber)->text().isEmpty();
        },
        [&] {
            EventEditor& editor = *modal<EventEditor>();
            auto* text = control<QPlainTextEdit>(editor, aid::kText);
            // The text box is tapped to give it focus before the key clicks are typed into it.
            tapWidget(text->viewport());
            QTest::keyClicks(text, QStringLiteral("See you at eight"));
            tapTab(editor, 1);
        });
    script.add(
        "the schedule page",
        [&] { return modal<EventEditor>() && modal<EventEditor>()->tabs()->currentIndex() == 1; },
        [&] {
            EventEditor& editor = *modal<EventEditor>();
            chooseWithKeys(control<QComboBox>(editor, sid::kOccurs), occurrencePosition(kOnce));
            const ce::FileTime now = device.now();
            // The time is rounded down to the minute and then three minutes are added. For
            // example, at 08:00:40 this gives 08:03:00, 2 min 20 s ahead. The seconds are zero, so
            // the time box, which holds only hours and minutes, holds it exactly.
            when = now - now % (60 * ce::kTicksPerSecond) + 3 * 60 * ce::kTicksPerSecond;
            const ce::SystemTime t = ce::fileTimeToSystemTime(when);
            control<QTimeEdit>(editor, sid::kTime)->setTime(QTime(t.hour, t.minute));
            control<QDateEdit>(editor, sid::kDate)->setDate(QDate(t.year, t.month, t.day));
            // The left soft key is Done. The SMS warning this raises is answered by `tick`, not by
            // a step.
            tapWidget(editor.softKeys()->button(ceui::SoftKey::Left));
        });
    script.add(
        "the sheet closed with the event added",
        [&] { return modal<QWidget>() == nullptr && window->model()->rowCount() == 1; },
        [&] {
            const auto list = json({orlavoctl, "list", "--device", root, "--json"});
            ASSERT_TRUE(list.is_array() && list.size() == 1u) << list.dump();
            stored = list[0];
            uid = stored["uid"].get<std::uint32_t>();
            ASSERT_EQ(stored["actionType"], SEND_SMS);
            ASSERT_EQ(stored["occurrenceType"], kOnce);
            ASSERT_EQ(stored["smsText"], "See you at eight");
            ASSERT_EQ(stored["eventTime"].get<ce::FileTime>(), when);
            const std::string decorated =
                "\"" + ce::toUtf8(contact.name) + "\" <" + ce::toUtf8(contact.number) + ">";
            ASSERT_EQ(stored["phone"], decorated);
            const auto armed = json({CEDEVICE, "notifications", root, "--json"});
            bool found = false;
            // The event counts as armed when some time notification starts exactly at `when` and
            // its arguments carry `/ID="<uid>"` for this event.
            for (const auto& n : armed) {
                found = found || (n["type"] == "time" && n["start"] == when &&
                                  n["arguments"].get<std::string>().find(
                                      "/ID=\"" + std::to_string(uid) + "\"") != std::string::npos);
            }
            ASSERT_TRUE(found) << armed.dump();
            // Two seconds before `when`, so the armed notification comes due almost at once, and
            // the next step only polls the SMS log.
            ASSERT_EQ(device
                          .tool({CEDEVICE, "set-clock", root,
                                 deviceTimeText(when - 2 * ce::kTicksPerSecond)})
                          .exitCode,
                      0);
        });
    script.add(
        "the SMS sent",
        [&] {
            const auto log = json({CEDEVICE, "log", root, "--kind", "sms", "--json"});
            return log.is_array() && !log.empty();
        },
        [&] { tapMenuEntry(window->softKeys(), ceui::SoftKey::Left, kCmdEdit); });
    script.add(
        "the sheet of the event", [&] { return modal<EventEditor>() != nullptr; },
        [&] { tapTab(*modal<EventEditor>(), 1); });
    script.add(
        "its schedule page",
        [&] { return modal<EventEditor>() && modal<EventEditor>()->tabs()->currentIndex() == 1; },
        [&] {
            EventEditor& editor = *modal<EventEditor>();
            chooseWithKeys(control<QComboBox>(editor, sid::kOccurs), occurrencePosition(kWeekly));
            // Tuesday and Thursday, by the keys.
            for (int day = 0; day < 7; ++day) {
                QCheckBox* box = control<QCheckBox>(editor, sid::kMonday + day);
                if (box->isChecked() != (day == 1 || day == 3)) {
                    box->setFocus();
                    QTest::keyClick(box, Qt::Key_Space);
                }
            }
            tapWidget(editor.softKeys()->button(ceui::SoftKey::Left));
        });
    script.add(
        "the edit stored", [&] { return modal<QWidget>() == nullptr; },
        [&] {
            const auto next = json({orlavoctl, "next", "--device", root, "--uid",
                                    std::to_string(uid), "--count", "4", "--json"});
            const auto times = next["next"];
            ASSERT_EQ(times.size(), 4u) << next.dump();
            const ce::FileTime now = device.now();
            // `previous` starts at the device's current time, so each occurrence must be later
            // than now and later than the one before it.
            ce::FileTime previous = now;
            for (const auto& time : times) {
                const auto t = time.get<ce::FileTime>();
                EXPECT_GT(t, previous);
                const ce::SystemTime st = ce::fileTimeToSystemTime(t);
                // In this numbering, 2 and 4 are the Tuesday and Thursday that were ticked. The
                // time of day must stay the once event's hour and minute.
                EXPECT_TRUE(st.dayOfWeek == 2 || st.dayOfWeek == 4) << deviceTimeText(t);
                EXPECT_EQ(st.hour * 60 + st.minute, ce::fileTimeToSystemTime(when).hour * 60 +
                                                        ce::fileTimeToSystemTime(when).minute);
                previous = t;
            }
            // Closing the main window ends the editor's event loop, so `runEditor` returns.
            window->close();
        });

    StartHooks hooks;
    // The script starts only once the main window is shown, so the first step's 120 seconds count
    // from then.
    hooks.shown = [&](QWidget& shown) {
        window = dynamic_cast<MainWindow*>(&shown);
        script.start();
    };
    // Blocks while the editor's event loop runs. It returns when the window closes, or with 1 when
    // `fail` exits the loops.
    const int exitCode =
        runEditor(device.device(), std::u16string(orlavo::test::kOrlavoFolder), hooks);
    EXPECT_TRUE(script.failure().empty()) << script.failure();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
}  // namespace orlavo::editor
