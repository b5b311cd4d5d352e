// The event editor sheet on the offscreen platform with the shipped language texts: the checks
// on Done bring the right page and field forward, a test run shows the right warnings, contacts
// fill decorated entries, and a rotation lays the pages out again.
#include "editor/window/event_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

#include "core/registry_access.h"
#include "core/settings.h"
#include "editor/window/picker_locale.h"
#include "editor/window/warning_dialog.h"
#include "platform/phone/contacts.h"
#include "platform/ui/contact_chooser.h"
#include "platform/ui/message_box.h"
#include "tests/support/temp_device.h"

namespace orlavo::editor {
namespace {

namespace aid = action_ids;
namespace sid = schedule_ids;

struct SheetFixture : ::testing::Test {
    SheetFixture() {
        // EXPECT rather than ASSERT, because a fatal assertion cannot stop the test from inside a
        // constructor; a missing text file then shows up as failed text comparisons in the test
        // itself.
        EXPECT_TRUE(texts.loadFromFile(LOCAL_DAT, std::nullopt));
        // The 240 by 320 screen is the portrait size the layout tests start from; the rotation
        // test turns it into 320 by 240.
        context.screen.width = 240;
        context.screen.height = 320;
        context.screen.dpi = 96;
        context.moduleFolder = u"\\Program Files\\Orlavo\\";
        // These default summary formats are replaced in the picker test, which needs a day, short
        // month and year pattern instead.
        context.summaries.formats = deriveLocaleFormats(u"M/d/yyyy", u"h:mm:ss tt");
    }
    // The registry handle is unwrapped twice, so a device without a registry would fault here
    // rather than fail a check.
    ce::Registry& registry() { return **device.device().registry(); }
    // Expectations compare against the loaded language table through the same context the sheet
    // uses, so they hold whatever the shipped wording is.
    QString text(std::u16string_view key) { return context.text(key); }

    // A baseline SMS event that passes the action page checks: a recipient, a text and a time,
    // with the start date equal to the event time. Each test changes a copy.
    static ORVItem smsEvent() {
        ORVItem item;
        item.actionType = SEND_SMS;
        item.phone = u"+4930123";
        item.smsText = u"hello";
        item.eventTime = *ce::makeFileTime(2026, 5, 4, 9, 30);
        item.startDate = item.eventTime;
        return item;
    }

    // Declaration order matters: context is built from device and texts, so both must be declared,
    // and thus constructed, before it.
    orlavo::test::TempDevice device{orlavo::test::CreatedBy{CEDEVICE}};
    StringTable texts;
    EditorContext context{device.device(), texts};
};

// Answers the warning dialogs the sheet opens and counts them.
struct Warnings {
    // Every dialog the sheet runs through execDialog is answered with Cancel. Only warning dialogs
    // are recorded, in the order they open.
    explicit Warnings(EventEditor& editor) {
        editor.execDialog = [this](QDialog& dialog) {
            if (auto* warning = dynamic_cast<WarningDialog*>(&dialog))
                shown.push_back(warning->message()->text());
            return ceui::kCommandCancel;
        };
    }
    std::vector<QString> shown;
};

// qobject_cast yields null both for a missing control and for one of another type, so callers
// dereferencing the result crash instead of failing quietly.
template <class T>
T* control(EventEditor& editor, int id) {
    return qobject_cast<T*>(editor.control(id));
}

// The result is reset first so that a result left by an earlier press cannot pass as the outcome
// of this one. The left soft key is Done, and processEvents lets any queued handling finish before
// the caller checks.
void pressDone(EventEditor& editor) {
    editor.setResult(0);
    editor.softKeys()->press(ceui::SoftKey::Left);
    QApplication::processEvents();
}

void menuCommand(EventEditor& editor, int command) {
    // findCommand is assumed to find the command; a missing one would be dereferenced as null.
    ceui::findCommand(editor.menu(), command)->trigger();
    QApplication::processEvents();
}

TEST_F(SheetFixture, WeeklyWithoutDaysBringsTheSchedulePageAndFixingItStoresBoth) {
    ORVItem item = smsEvent();
    item.occurrenceType = kWeekly;
    item.weekDays = 0;
    EventEditor editor(nullptr, context, item);
    Warnings warnings(editor);
    // The schedule page is brought forward once and back, so Done is pressed from the action page
    // with both pages already built.
    editor.tabs()->setCurrentIndex(1);
    editor.tabs()->setCurrentIndex(0);
    control<QPlainTextEdit>(editor, aid::kText)->setPlainText(QStringLiteral("changed"));
    ceui::MessageBoxAnswers answers;
    pressDone(editor);
    // Exactly one message box: the missing weekdays stop Done before any later check can add
    // another.
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, text(u"MSG_NO_DAYS_CHECKED"));
    EXPECT_NE(editor.result(), ceui::kCommandOk);
    // Page 1, the schedule page, is brought forward so the fault is in view.
    EXPECT_EQ(editor.tabs()->currentIndex(), 1);

    // The box two after Monday is ticked; the stored mask is then expected as 4, that is bit 2
    // set.
    control<QCheckBox>(editor, sid::kMonday + 2)->setChecked(true);
    pressDone(editor);
    // Still one box in all, so the second Done raised no new message.
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(editor.result(), ceui::kCommandOk);
    EXPECT_EQ(editor.workingCopy().weekDays, 4u);
    EXPECT_EQ(editor.workingCopy().occurrenceType, kWeekly);
    EXPECT_EQ(editor.workingCopy().smsText, u"changed");
    // Done stores an SMS with its warning (a test run would not).
    EXPECT_EQ(warnings.shown, std::vector<QString>{text(u"MSG_WARNING_SMS")});
}

TEST_F(SheetFixture, EmptyRecipientsOnTheSchedulePageBringTheFieldForward) {
    ORVItem item = smsEvent();
    // The recipient is emptied while the schedule page is in front; Done must switch to page 0 and
    // put focus on the number field.
    item.phone = u"";
    EventEditor editor(nullptr, context, item);
    Warnings warnings(editor);
    editor.tabs()->setCurrentIndex(1);
    ceui::MessageBoxAnswers answers;
    pressDone(editor);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, text(u"MSG_NO_SMSPHONE"));
    EXPECT_EQ(editor.tabs()->currentIndex(), 0);
    EXPECT_EQ(editor.focusWidget(), editor.control(aid::kNumber));
    EXPECT_NE(editor.result(), ceui::kCommandOk);
}

TEST_F(SheetFixture, TestRunShowsActionWarningsButNotTheSmsOneAndCancelKeepsTheEvent) {
    struct Case {
        std::uint16_t action;
        int warnings;
    };
    // Each case pairs an action code with the number of warning dialogs a test run is expected to
    // raise: none for SMS and restart, one for flight mode.
    for (const Case c : {Case{SEND_SMS, 0}, Case{FLIGHT_MODE, 1}, Case{RESTART, 0}}) {
        SCOPED_TRACE(c.action);
        ORVItem item = smsEvent();
        item.actionType = c.action;
        // A copy from before editing, used to prove that a cancelled sheet leaves the caller's
        // event untouched.
        const ORVItem before = item;
        int warningsShown = 0;
        int testRuns = 0;
        // The first dialog that is not a warning is taken to be the sheet itself. It ticks
        // Disabled, starts a test run from the menu and then cancels.
        const auto exec = [&](QDialog& dialog) {
            if (dynamic_cast<WarningDialog*>(&dialog) != nullptr) {
                ++warningsShown;
                return ceui::kCommandCancel;
            }
            auto& editor = static_cast<EventEditor&>(dialog);
            control<QCheckBox>(editor, aid::kDisabled)->setChecked(true);
            menuCommand(editor, kCmdEditorTestRun);
            return ceui::kCommandCancel;
        };
        // Counts test runs and checks that the working copy passed still has the chosen action,
        // despite the Disabled box ticked on the sheet.
        const auto request = [&](const ORVItem& working) {
            ++testRuns;
            EXPECT_EQ(working.actionType, c.action);
        };
        // editEvent is expected to return 2 here, with the sheet cancelled by exec.
        EXPECT_EQ(editEvent(nullptr, context, item, request, exec), 2);
        EXPECT_EQ(warningsShown, c.warnings);
        EXPECT_EQ(testRuns, 1);
        // Neither the ticked Disabled box nor the test run reaches the caller's item after Cancel.
        EXPECT_EQ(item.enabled, before.enabled);
        EXPECT_EQ(item.actionType, before.actionType);
    }
}

TEST_F(SheetFixture, AddRecipientIsGreyedWhileTheSchedulePageIsInFront) {
    EventEditor editor(nullptr, context, smsEvent());
    // The same action object is checked throughout, so its enabled state must follow tab changes
    // without the menu being rebuilt.
    auto* add = ceui::findCommand(editor.menu(), kCmdAddRecipient);
    EXPECT_TRUE(add->isEnabled());
    editor.tabs()->setCurrentIndex(1);
    EXPECT_FALSE(add->isEnabled());
    editor.tabs()->setCurrentIndex(0);
    EXPECT_TRUE(add->isEnabled());
    // Call forwarding switched off greys it too.
    auto* list = control<QComboBox>(editor, aid::kAction);
    list->setCurrentIndex(actionPosition(CALL_FORWARD));
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is emitted by hand to run the sheet's reaction.
    emit list->activated(list->currentIndex());
    EXPECT_TRUE(add->isEnabled());
    // Choosing the second option for call forwarding, the switched-off case, greys Add recipient
    // even on the action page.
    control<QRadioButton>(editor, aid::kOption2)->setChecked(true);
    EXPECT_FALSE(add->isEnabled());
}

TEST_F(SheetFixture, TheContactChooserFillsDecoratedEntries) {
    // The device comes with contacts; the chooser answers with the first one that has a number.
    const auto contacts = ce::readContacts(device.root());
    ASSERT_TRUE(contacts);
    const auto first = std::find_if(contacts->begin(), contacts->end(),
                                    [](const ce::Contact& c) { return !c.number.empty(); });
    ASSERT_NE(first, contacts->end());
    // The chosen contact is appended after the existing number, with a semicolon, the quoted name
    // and the number in angle brackets, for example +4930123;"Name" <number>.
    const QString expected =
        QString::fromStdU16String(u"+4930123;\"" + first->name + u"\" <" + first->number + u">");
    EventEditor editor(nullptr, context, smsEvent());
    // The first request picks entry 0 and the second answers nothing, which stands for a cancelled
    // chooser.
    ceui::ContactChooserAnswers chooser({0, std::nullopt});
    menuCommand(editor, kCmdAddRecipient);
    auto* number = control<QLineEdit>(editor, aid::kNumber);
    EXPECT_EQ(number->text(), expected);
    menuCommand(editor, kCmdAddRecipient);  // cancelled: unchanged
    EXPECT_EQ(number->text(), expected);
    // Both menu commands reached the chooser, so the unchanged text is due to the cancel and not
    // to a skipped request.
    EXPECT_EQ(chooser.asked(), 2);
}

TEST_F(SheetFixture, WarningWritesZeroOnlyOnDoneWithTheBoxTicked) {
    struct Case {
        bool ticked;
        int command;
        bool off;
    };
    // Order matters: only the last case turns the warning off. If it came earlier, the check at
    // the top of the following iterations would fail.
    for (const Case c : {Case{true, ceui::kCommandCancel, false},
                         Case{false, kCmdWarningDone, false}, Case{true, kCmdWarningDone, true}}) {
        // Each pass starts with the GPRS-off warning still enabled.
        EXPECT_TRUE(warningEnabled(registry(), GPRS_OFF));
        WarningDialog dialog(nullptr, context, GPRS_OFF);
        EXPECT_EQ(dialog.message()->text(), text(u"MSG_WARNING_GPRSOFF"));
        dialog.dontShowAgain()->setChecked(c.ticked);
        // Done is the left soft key; any other command is sent as a plain reject.
        if (c.command == kCmdWarningDone)
            dialog.softKeys()->press(ceui::SoftKey::Left);
        else
            dialog.reject();
        EXPECT_EQ(!warningEnabled(registry(), GPRS_OFF), c.off);
    }
    // The setting is stored as a DWORD of 0, not removed, once the box is ticked and Done is
    // pressed.
    EXPECT_EQ(getRegistryDword(registry(), *warningSetting(GPRS_OFF)), 0u);
}

TEST_F(SheetFixture, ARotationLaysThePagesOutAgainButTheFirstSizeDoesNot) {
    EventEditor editor(nullptr, context, smsEvent());
    editor.resize(240, 320);
    editor.show();
    QApplication::processEvents();
    // Showing the sheet at its first size must not count as a relayout.
    EXPECT_EQ(editor.relayouts(), 0);
    editor.resize(320, 240);
    QApplication::processEvents();
    // Swapping width and height counts exactly one relayout.
    EXPECT_EQ(editor.relayouts(), 1);
    const QWidget* list = editor.control(aid::kAction);
    // The right edge of the action list, mapped into sheet coordinates, must stay within the new
    // width.
    EXPECT_LE(list->mapTo(&editor, QPoint(list->width(), 0)).x(), editor.width());
}

TEST_F(SheetFixture, SchedulePageStoresTheChosenTypeAndSwitchingOffWeeklyClearsTheDays) {
    ORVItem item = smsEvent();
    item.occurrenceType = kWeekly;
    item.weekDays = 3;
    EventEditor editor(nullptr, context, item);
    Warnings warnings(editor);
    editor.tabs()->setCurrentIndex(1);
    auto* occurs = control<QComboBox>(editor, sid::kOccurs);
    // The occurrence list positions expected here are 3 for weekly and 1 for once.
    EXPECT_EQ(occurs->currentIndex(), 3);
    EXPECT_TRUE(editor.control(sid::kDaysGroup)->isVisibleTo(&editor));
    occurs->setCurrentIndex(1);
    // The activated signal is emitted by hand, as above, so that the sheet hides the day boxes and
    // shows the date field.
    emit occurs->activated(1);
    EXPECT_FALSE(editor.control(sid::kDaysGroup)->isVisibleTo(&editor));
    EXPECT_TRUE(editor.control(sid::kDate)->isVisibleTo(&editor));
    pressDone(editor);
    EXPECT_EQ(editor.result(), ceui::kCommandOk);
    EXPECT_EQ(editor.workingCopy().occurrenceType, kOnce);
    // Leaving weekly clears the stored day mask, here from 3 to 0, rather than keeping it for
    // later.
    EXPECT_EQ(editor.workingCopy().weekDays, 0u);
    // The event time survives the change of occurrence type unchanged.
    EXPECT_EQ(editor.workingCopy().eventTime, *ce::makeFileTime(2026, 5, 4, 9, 30));
}

// The pickers name months and designators in the device's language.
TEST(PickerLocale, FromTheDeviceLanguageAndItsDesignators) {
    struct Case {
        std::u16string language, am, pm;
        QLocale::Language expected;
        QString march, amText;
    };
    const Case cases[] = {
        {u"English", u"AM", u"PM", QLocale::English, QStringLiteral("Mar"), QStringLiteral("AM")},
        {u"german", u"", u"", QLocale::German, QStringLiteral("M\u00e4rz"), QString()},
        {u"Klingonese", u"AM", u"PM", QLocale::C, QStringLiteral("Mar"), QStringLiteral("AM")},
    };
    for (const auto& c : cases) {
        const QLocale locale = pickerLocale(c.language, c.am, c.pm);
        EXPECT_EQ(locale.language(), c.expected);
        EXPECT_EQ(locale.monthName(3, QLocale::ShortFormat), c.march);
        // Cases with no designators expect an empty amText and skip this check.
        if (!c.amText.isEmpty()) {
            EXPECT_EQ(locale.amText(), c.amText);
        }
    }
}

TEST_F(SheetFixture, PickersShowTheDeviceLanguagesMonthNames) {
    // A short-month date pattern and a German picker locale are set before the sheet is built, so
    // the date field is expected as the day, the German short month name and the year.
    context.summaries.formats = deriveLocaleFormats(u"d MMM yyyy", u"HH:mm:ss");
    context.pickerLocale = pickerLocale(u"German", u"", u"");
    ORVItem item = smsEvent();
    item.eventTime = *ce::makeFileTime(2026, 3, 4, 9, 30);
    EventEditor editor(nullptr, context, item);
    const auto* date = control<QDateEdit>(editor, sid::kDate);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->text(), QStringLiteral("4 M\u00e4rz 2026"));
}

TEST_F(SheetFixture, VolumePicturesStandBesideTheSliders) {
    EventEditor editor(nullptr, context, smsEvent());
    // Both volume pictures must carry a pixmap of exactly 18 by 18.
    for (const int id : {aid::kDevicePicture, aid::kRingerPicture}) {
        const auto* picture = control<QLabel>(editor, id);
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->pixmap().isNull()) << id;
        EXPECT_EQ(picture->pixmap().size(), QSize(18, 18));
    }
}

// On the smallest screen no page is wider than the screen, for any action or occurrence type; and
// the monthly day lists show once the schedule page comes to the front.
TEST_F(SheetFixture, EveryPageFitsTheSmallScreenAndShowsItsLists) {
    // Every combination of 9 actions and 6 occurrence types, 54 sheets in all, is shown and
    // checked on both pages.
    for (const std::uint16_t action : {SEND_SMS, CALL_FORWARD, FLIGHT_MODE, SWITCH_BT, SWITCH_WIFI,
                                       SWITCH_VOLUME, RUN_PROGRAM, RESTART, GPRS_OFF}) {
        for (const std::uint32_t occurrence :
             {kNext24Hours, kOnce, kEveryNDays, kWeekly, kMonthly, kYearly}) {
            ORVItem item = smsEvent();
            item.actionType = action;
            item.occurrenceType = occurrence;
            // Monthly by weekday is the case that shows the week ordinal and weekday lists checked
            // below.
            item.monthlyType = kByWeekday;
            EventEditor editor(nullptr, context, item);
            editor.show();
            for (int page = 0; page < 2; ++page) {
                editor.tabs()->setCurrentIndex(page);
                QApplication::processEvents();
                // Each tab page is expected to be a scroll area; if it were not, the cast would
                // give null and the next line would crash.
                auto* scroll = qobject_cast<QScrollArea*>(editor.tabs()->widget(page));
                // The page content must not be wider than the visible viewport, so no horizontal
                // scrolling is ever needed.
                EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width())
                    << "action " << action << ", occurrence " << occurrence << ", page " << page;
            }
            if (occurrence == kMonthly) {
                // isVisible rather than isVisibleTo, so the lists must really be on screen. After
                // the page loop the schedule page is the current one.
                EXPECT_TRUE(editor.control(sid::kWeekOrdinal)->isVisible());
                EXPECT_TRUE(editor.control(sid::kWeekday)->isVisible());
            }
        }
    }
}

}  // namespace
}  // namespace orlavo::editor
