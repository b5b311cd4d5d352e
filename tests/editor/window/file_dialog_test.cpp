// The file selection dialog on the offscreen platform: Up and the drop-down at the root and two
// levels down, the pictures by kind, taps and keys, entries past the path limit, cancelling, and
// the folder kept from one browse to the next.
#include "editor/window/file_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <set>

#include "window_test_support.h"

namespace orlavo::editor {
namespace {

// Games is made as a folder while the other entries are files, and a.txt is written after b.txt,
// so the listing order checked later comes from sorting and not from creation order. The dotted
// file .secret never appears in the expected rows.
struct FileDialogTest : ::testing::Test {
    FileDialogTest() {
        fixture.device.makeFolder("fs/apps/Games");
        fixture.device.write("apps/Games/chess.exe", "c");
        fixture.device.write("apps/b.txt", "b");
        fixture.device.write("apps/a.txt", "a");
        fixture.device.write("apps/tool.exe", "t");
        fixture.device.write("apps/run.lnk", "l");
        fixture.device.write("apps/.secret", "s");
    }
    static QStringList rows(const FileSelectDialog& dialog) {
        QStringList out;
        // Rows are read in display order, so comparisons also check the sorting.
        for (int i = 0; i < dialog.list()->count(); ++i) out << dialog.list()->item(i)->text();
        return out;
    }
    static QListWidgetItem* item(const FileSelectDialog& dialog, const QString& name) {
        const auto found = dialog.list()->findItems(name, Qt::MatchExactly);
        // An exact, whole-name match; a missing name gives null.
        return found.isEmpty() ? nullptr : found.front();
    }
    // A real tap on a row of the shown dialog.
    static void tap(FileSelectDialog& dialog, const QString& name) {
        // ASSERT in this void helper only returns from the helper, so the test goes on after a
        // missing row.
        QListWidgetItem* row = item(dialog, name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        // The row is scrolled into view first, so that a click at its rectangle's centre lands on
        // the viewport.
        dialog.list()->scrollToItem(row);
        QTest::mouseClick(dialog.list()->viewport(), Qt::LeftButton, {},
                          dialog.list()->visualItemRect(row).center());
        QApplication::processEvents();
    }
    // Follows only the first child at each level, from the top item down, giving one path. Depth
    // is counted by walking parents, so depths says how far each row is nested.
    static QStringList ancestorRows(const FileSelectDialog& dialog, std::vector<int>* depths) {
        QStringList out;
        for (QTreeWidgetItem* row = dialog.ancestorList()->topLevelItem(0); row != nullptr;
             row = row->childCount() > 0 ? row->child(0) : nullptr) {
            out << row->text(0);
            int depth = 0;
            for (QTreeWidgetItem* up = row->parent(); up != nullptr; up = up->parent()) ++depth;
            depths->push_back(depth);
        }
        return out;
    }

    test::WindowFixture fixture;
    // The browser keeps the current folder between dialogs; several tests rely on it surviving
    // from one browse to the next.
    FileBrowser browser;
};

TEST_F(FileDialogTest, AtTheRootUpIsGreyedAndTheDropDownHoldsTheRootAlone) {
    FileSelectDialog dialog(nullptr, fixture.context, browser);
    EXPECT_EQ(dialog.softKeys()->keyText(ceui::SoftKey::Left), QStringLiteral("Up"));
    EXPECT_FALSE(dialog.softKeys()->keyEnabled(ceui::SoftKey::Left));
    EXPECT_EQ(dialog.softKeys()->keyText(ceui::SoftKey::Right), QStringLiteral("Cancel"));
    std::vector<int> depths;
    // At the root the drop-down holds a single row, the backslash.
    EXPECT_EQ(ancestorRows(dialog, &depths), QStringList{QStringLiteral("\\")});
    EXPECT_TRUE(rows(dialog).contains(QStringLiteral("apps")));
}

TEST_F(FileDialogTest, TwoLevelsDownTheDropDownIndentsEachAncestorAndLeadsBack) {
    FileSelectDialog dialog(nullptr, fixture.context, browser);
    dialog.show();
    QApplication::processEvents();
    tap(dialog, QStringLiteral("apps"));
    tap(dialog, QStringLiteral("Games"));
    // Folder paths end with a backslash.
    EXPECT_EQ(browser.folder(), u"\\apps\\Games\\");
    EXPECT_EQ(rows(dialog), QStringList{QStringLiteral("chess.exe")});
    EXPECT_TRUE(dialog.softKeys()->keyEnabled(ceui::SoftKey::Left));
    // The path button is named after the innermost folder only.
    EXPECT_EQ(dialog.pathButton()->accessibleName(), QStringLiteral("Games"));

    std::vector<int> depths;
    EXPECT_EQ(ancestorRows(dialog, &depths),
              (QStringList{QStringLiteral("\\"), QStringLiteral("apps"), QStringLiteral("Games")}));
    EXPECT_EQ(depths, (std::vector<int>{0, 1, 2}));
    QTest::mouseClick(dialog.pathButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(dialog.ancestorPopup()->isVisible());
    // The child of the top row is apps, one level below the root.
    QTreeWidgetItem* top = dialog.ancestorList()->topLevelItem(0)->child(0);
    // Each level sits further right than the one above it.
    EXPECT_GT(dialog.ancestorList()->visualItemRect(top).left(),
              dialog.ancestorList()->visualItemRect(top->parent()).left());
    QTest::mouseClick(dialog.ancestorList()->viewport(), Qt::LeftButton, {},
                      dialog.ancestorList()->visualItemRect(top).center());
    QApplication::processEvents();
    EXPECT_FALSE(dialog.ancestorPopup()->isVisible());
    EXPECT_EQ(browser.folder(), u"\\apps\\");
    // The folder comes first, then files in name order; .secret is left out.
    EXPECT_EQ(rows(dialog), (QStringList{QStringLiteral("Games"), QStringLiteral("a.txt"),
                                         QStringLiteral("b.txt"), QStringLiteral("run.lnk"),
                                         QStringLiteral("tool.exe")}));

    // Up from apps leads to the root, which greys Up again.
    dialog.softKeys()->press(ceui::SoftKey::Left);
    EXPECT_EQ(browser.folder(), u"\\");
    EXPECT_FALSE(dialog.softKeys()->keyEnabled(ceui::SoftKey::Left));
}

TEST_F(FileDialogTest, FilesOfOneKindShareAPictureAndEachKindHasItsOwn) {
    ASSERT_TRUE(browser.goTo(u"\\apps\\"));
    FileSelectDialog dialog(nullptr, fixture.context, browser);
    const auto picture = [&](const char* name) {
        // Icon cache keys compare pictures: equal keys mean one shared icon.
        return item(dialog, QString::fromLatin1(name))->icon().cacheKey();
    };
    EXPECT_EQ(picture("a.txt"), picture("b.txt"));
    // Four kinds, folder, program, shortcut and text, give four distinct keys.
    const std::set<qint64> kinds{picture("Games"), picture("tool.exe"), picture("run.lnk"),
                                 picture("a.txt")};
    EXPECT_EQ(kinds.size(), 4u);
}

TEST_F(FileDialogTest, ArrowKeysGoUpAndInAndReturnChoosesAFile) {
    ASSERT_TRUE(browser.goTo(u"\\apps\\"));
    FileSelectDialog dialog(nullptr, fixture.context, browser);
    // Row 0 is the folder, since folders are listed before files.
    dialog.list()->setCurrentRow(0);  // Games
    QTest::keyClick(dialog.list(), Qt::Key_Right);
    EXPECT_EQ(browser.folder(), u"\\apps\\Games\\");
    QTest::keyClick(dialog.list(), Qt::Key_Left);
    EXPECT_EQ(browser.folder(), u"\\apps\\");
    dialog.list()->setCurrentItem(item(dialog, QStringLiteral("tool.exe")));
    // The result is reset so that only the Return press can set it to OK.
    dialog.setResult(0);
    QTest::keyClick(dialog.list(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), ceui::kCommandOk);
    EXPECT_EQ(dialog.chosen(), u"\\apps\\tool.exe");
}

TEST_F(FileDialogTest, AnEntryPastThePathLimitIsGreyedAndATapDoesNothing) {
    const std::string deep(240, 'd');
    // The full path is 1 + 240 + 1 + 18 = 260 characters; fits.exe in the same folder comes to 250
    // and stays usable.
    fixture.device.write(deep + "/" + std::string(18, 'x'), "too long");  // 260 characters
    fixture.device.write(deep + "/fits.exe", "fits");
    ASSERT_TRUE(browser.goTo(u"\\" + std::u16string(240, u'd') + u"\\"));
    FileSelectDialog dialog(nullptr, fixture.context, browser);
    dialog.show();
    QApplication::processEvents();
    QListWidgetItem* tooLong = item(dialog, QString(18, QLatin1Char('x')));
    ASSERT_NE(tooLong, nullptr);
    EXPECT_FALSE(tooLong->flags() & Qt::ItemIsEnabled);
    dialog.setResult(0);
    tap(dialog, QString(18, QLatin1Char('x')));
    // A tap on the greyed row leaves the result at 0 and chooses nothing.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_FALSE(dialog.chosen());
    tap(dialog, QStringLiteral("fits.exe"));
    EXPECT_EQ(dialog.result(), ceui::kCommandOk);
}

TEST_F(FileDialogTest, BrowsesStartAtTheFieldsFileOrWhereTheLastOneEnded) {
    QString selected;
    int opened = 0;
    const auto cancel = [&](QDialog& dialog) {
        auto& files = static_cast<FileSelectDialog&>(dialog);
        ++opened;
        selected = files.list()->currentItem() ? files.list()->currentItem()->text() : QString();
        return ceui::kCommandCancel;
    };
    // A field naming an existing file opens in that file's folder with it selected; cancelling
    // returns nothing, but the browser stays in that folder.
    EXPECT_FALSE(selectFile(nullptr, fixture.context, browser, u"\\apps\\run.lnk", cancel));
    EXPECT_EQ(selected, QStringLiteral("run.lnk"));
    EXPECT_EQ(browser.folder(), u"\\apps\\");

    // A field without an existing file keeps the folder of the last browse.
    const auto choose = [&](QDialog& dialog) {
        auto& files = static_cast<FileSelectDialog&>(dialog);
        ++opened;
        // No file to select means the first row, the folder, is current; there is no null check
        // here because one is always expected.
        selected = files.list()->currentItem()->text();
        files.show();
        QApplication::processEvents();
        tap(files, QStringLiteral("b.txt"));
        // The tap on a file closes the dialog with OK, and that result is passed on as if the user
        // had chosen it.
        return files.result();
    };
    // The text notes is no existing file, so the browse opens in the folder left by the first one.
    EXPECT_EQ(selectFile(nullptr, fixture.context, browser, u"notes", choose), u"\\apps\\b.txt");
    EXPECT_EQ(selected, QStringLiteral("Games"));
    EXPECT_EQ(opened, 2);
}

// A long folder name is cut to the screen with an ellipsis, and a rotation gives the path button
// the new width.
TEST_F(FileDialogTest, ThePathButtonNeverPassesTheScreenAndFollowsARotation) {
    const std::string name(60, 'n');
    fixture.device.makeFolder("fs/" + name);
    ASSERT_TRUE(browser.goTo(u"\\" + std::u16string(60, u'n') + u"\\"));
    FileSelectDialog dialog(nullptr, fixture.context, browser);
    dialog.show();
    QApplication::processEvents();
    // The button is 4 pixels narrower than the dialog, here 236, so the 60-character name must be
    // cut.
    EXPECT_EQ(dialog.pathButton()->width(), 240 - 4);
    dialog.resize(320, 240);
    QApplication::processEvents();
    // After rotation the button takes the new width less 4, that is 316.
    EXPECT_EQ(dialog.pathButton()->width(), 320 - 4);
    // Up at the top-level folder leads to the root, whose button holds no name.
    dialog.softKeys()->press(ceui::SoftKey::Left);
    // The root's nameless button shrinks well below the earlier widths.
    EXPECT_LT(dialog.pathButton()->width(), 60);
}

}  // namespace
}  // namespace orlavo::editor
