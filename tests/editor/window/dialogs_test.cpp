// The options sheet, the information box and the screen classes on the offscreen platform.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "core/settings.h"
#include "editor/window/info_box_dialog.h"
#include "editor/window/options_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen.h"
#include "window_test_support.h"

namespace orlavo::editor {
namespace {

// Finds the child of type T whose object name is the decimal control id. Qt's findChild gives null
// when none matches, and the tests check that only where a lookup is asserted.
template <class T>
T* control(QWidget& dialog, int id) {
    return dialog.findChild<T*>(QString::number(id));
}

// Two unchecked dereferences, so the fixture's device must provide a registry.
ce::Registry& registryOf(test::WindowFixture& fixture) {
    return **fixture.device.device().registry();
}

// The settings are written before the dialog opens. The list then starts disabled with three
// entries on index 1, and ticking box 2679 enables it, while unticking disables it again.
TEST(OptionsDialog, TheSoundListIsGreyedWithNotificationOff) {
    test::WindowFixture fixture;
    ASSERT_TRUE(writeGeneralSettings(registryOf(fixture), GeneralSettings{0, 0, 1}));
    OptionsDialog dialog(nullptr, fixture.context);
    auto* list = control<QComboBox>(dialog, 2529);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentIndex(), 1);
    control<QCheckBox>(dialog, 2679)->setChecked(true);
    EXPECT_TRUE(list->isEnabled());
    control<QCheckBox>(dialog, 2679)->setChecked(false);
    EXPECT_FALSE(list->isEnabled());
}

struct PinCase {
    const char* name;
    bool unlock;
    bool closes;
};

// Both runs enter the differing PINs 1234 and 1235 and press the left soft key. With unlocking on,
// the dialog stays open, shows one message and stores no PIN. With it off, the PIN edit is
// disabled, the dialog closes with kCommandOk and simPinStored reports true.
TEST(OptionsDialog, DifferingPinsAreRefusedOnlyWithSimUnlockingOn) {
    for (const PinCase& c :
         {PinCase{"unlocking on", true, false}, PinCase{"unlocking off", false, true}}) {
        // A fresh fixture for each case, so the first case's registry cannot carry into the
        // second.
        test::WindowFixture fixture;
        OptionsDialog dialog(nullptr, fixture.context);
        control<QCheckBox>(dialog, 2540)->setChecked(c.unlock);
        auto* pin = control<QLineEdit>(dialog, 30817);
        auto* confirm = control<QLineEdit>(dialog, 30819);
        EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
        EXPECT_EQ(pin->maxLength(), 16);
        EXPECT_EQ(pin->isEnabled(), c.unlock);
        pin->setText(QStringLiteral("1234"));
        confirm->setText(QStringLiteral("1235"));
        // The result is reset to 0, so a later kCommandOk can only come from this press.
        dialog.setResult(0);
        // Records the message boxes shown while it exists; it is made before the press so that it
        // catches the mismatch message.
        ceui::MessageBoxAnswers answers;
        dialog.softKeys()->press(ceui::SoftKey::Left);
        EXPECT_EQ(dialog.result() == ceui::kCommandOk, c.closes) << c.name;
        EXPECT_EQ(answers.shown().size(), c.closes ? 0u : 1u) << c.name;
        EXPECT_EQ(simPinStored(registryOf(fixture)), c.closes) << c.name;
        if (!c.closes) {
            EXPECT_EQ(answers.shown()[0].text,
                      QStringLiteral("The PIN and its confirmation differ."));
        }
    }
}

// A stored PIN is not put back into the edits: both start empty with a placeholder, and Done with
// both still empty keeps 9876.
TEST(OptionsDialog, ThePinEditsStartEmptyWhenAPinIsStored) {
    test::WindowFixture fixture;
    ASSERT_TRUE(writeSimSettings(registryOf(fixture), fixture.device.root(),
                                 SimSettings{1, SimPin(u"9876")}));
    OptionsDialog dialog(nullptr, fixture.context);
    EXPECT_TRUE(control<QLineEdit>(dialog, 30817)->text().isEmpty());
    EXPECT_TRUE(control<QLineEdit>(dialog, 30819)->text().isEmpty());
    EXPECT_FALSE(control<QLineEdit>(dialog, 30817)->placeholderText().isEmpty());
    dialog.softKeys()->press(ceui::SoftKey::Left);  // Done with both empty keeps it
    SimSettings sim;
    readSimSettings(registryOf(fixture), fixture.device.root(), sim);
    EXPECT_EQ(sim.pin.view(), u"9876");
}

struct ScreenCase {
    int width;
    int height;
    int screenClass;
    int picture;
};

// 240 by 320 gives class 0 in either orientation, and classes 0, 1 and 2 give picture widths 48,
// 72 and 96. Here the five-line text splits into a one-line heading, a two-line body and a
// two-line footer.
TEST(ScreenClasses, PickThePictureSizeOfTheInformationBox) {
    for (const ScreenCase& c : {ScreenCase{240, 320, 0, 48}, ScreenCase{320, 240, 0, 48},
                                ScreenCase{320, 320, 1, 72}, ScreenCase{480, 640, 2, 96}}) {
        EXPECT_EQ(ceui::screenClassOf(c.width, c.height), c.screenClass);
        test::WindowFixture fixture(c.width, c.height);
        Pictures pictures;
        InfoBoxDialog box(nullptr, fixture.context, pictures, u"Head\nB1\nB2\nF1\nF2");
        box.resize(c.width, c.height);
        box.show();
        EXPECT_EQ(box.picture()->width(), c.picture) << c.width << "x" << c.height;
        EXPECT_EQ(box.heading()->text(), QStringLiteral("Head"));
        EXPECT_EQ(box.body()->text(), QStringLiteral("B1\nB2"));
        EXPECT_EQ(box.footer()->text(), QStringLiteral("F1\nF2"));
        // The two-line footer is exactly twice as high as the one-line heading.
        EXPECT_EQ(box.footer()->height(), 2 * box.heading()->height());
        box.close();
    }
}

}  // namespace
}  // namespace orlavo::editor
