// The file selection rules on a device's file system: order and hidden entries, the picture
// kinds, the ancestors, going up, the start from a field's file and the path limit.
#include "editor/model/file_browser.h"

#include <gtest/gtest.h>

#include "tests/support/temp_device.h"

namespace orlavo::editor {
namespace {

// The tree under `apps` holds three folders and six files. `.cache` and `.hidden.txt` start with a
// dot and are expected to stay out of listings. `Windows` is a second folder at the root.
struct BrowserFixture : ::testing::Test {
    BrowserFixture() {
        device.makeFolder("fs/Windows");
        device.makeFolder("fs/apps/Games");
        device.makeFolder("fs/apps/tools");
        device.makeFolder("fs/apps/.cache");
        device.write("apps/zeta.txt", "z");
        device.write("apps/Alpha.EXE", "a");
        device.write("apps/beta.lnk", "b");
        device.write("apps/readme", "r");
        device.write("apps/.hidden.txt", "h");
        device.write("apps/Notes.txt", "n");
    }
    // Returns the entry names in the order the browser lists them.
    std::vector<std::u16string> names() const {
        std::vector<std::u16string> out;
        for (const auto& entry : browser.entries()) out.push_back(entry.name);
        return out;
    }

    orlavo::test::TempDevice device;
    FileBrowser browser;
};

// Folders come before files, and names are sorted without regard to case (Alpha, beta, Notes). The
// two dot names are left out, which leaves 7 entries, and the first row is selected after listing.
TEST_F(BrowserFixture, ListsFoldersFirstByNameWithoutCaseAndSkipsHiddenEntries) {
    ASSERT_TRUE(browser.goTo(u"\\apps\\"));
    browser.list(device.root());
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Games", u"tools", u"Alpha.EXE", u"beta.lnk",
                                                    u"Notes.txt", u"readme", u"zeta.txt"}));
    EXPECT_EQ(browser.selectedRow(), 0);
}

// The folder flag is checked first, so "tool.exe" as a folder is a folder. Only the last extension
// counts, and a bare "exe" has no extension.
TEST(EntryKinds, ProgramsAndShortcutsByExtensionWithoutCase) {
    struct Case {
        std::u16string name;
        bool folder;
        EntryKind kind;
    };
    const Case cases[] = {
        {u"Games", true, EntryKind::Folder},       {u"tool.exe", true, EntryKind::Folder},
        {u"Alpha.EXE", false, EntryKind::Program}, {u"beta.Lnk", false, EntryKind::Shortcut},
        {u"notes.txt", false, EntryKind::File},    {u"readme", false, EntryKind::File},
        {u"x.exe.txt", false, EntryKind::File},    {u"exe", false, EntryKind::File},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(entryKindOf(c.name, c.folder), c.kind)
            << std::string(c.name.begin(), c.name.end());
    }
}

// A new browser starts at "\", which is its only ancestor row, at level 0.
TEST_F(BrowserFixture, TheRootHasOneAncestorRowAndNoWayUp) {
    EXPECT_EQ(browser.folder(), u"\\");
    EXPECT_FALSE(browser.canGoUp());
    EXPECT_FALSE(browser.goUp());
    const auto rows = browser.ancestors();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, u"\\");
    EXPECT_EQ(rows[0].path, u"\\");
    EXPECT_EQ(rows[0].level, 0);
}

// Entering a folder does not relist it, so `list` must be called before the entries show the new
// folder. The ancestor rows run from the root down, and each level is its depth.
TEST_F(BrowserFixture, TwoLevelsDownListsTheRootThenEachFolderOneStepDeeper) {
    browser.list(device.root());
    ASSERT_EQ(browser.entries()[0].name, u"apps");
    ASSERT_TRUE(browser.activate(0).entered);
    browser.list(device.root());
    ASSERT_EQ(browser.entries()[0].name, u"Games");
    ASSERT_TRUE(browser.activate(0).entered);
    EXPECT_EQ(browser.folder(), u"\\apps\\Games\\");
    EXPECT_TRUE(browser.canGoUp());

    const auto rows = browser.ancestors();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].path, u"\\");
    EXPECT_EQ(rows[1].name, u"apps");
    EXPECT_EQ(rows[1].path, u"\\apps\\");
    EXPECT_EQ(rows[1].level, 1);
    EXPECT_EQ(rows[2].name, u"Games");
    EXPECT_EQ(rows[2].path, u"\\apps\\Games\\");
    EXPECT_EQ(rows[2].level, 2);

    // Going to the current folder returns false; going to another folder returns true.
    EXPECT_FALSE(browser.goTo(rows[2].path));  // the current folder itself changes nothing
    EXPECT_TRUE(browser.goTo(rows[1].path));
    browser.list(device.root());
    EXPECT_EQ(browser.entries().size(), 7u);
    EXPECT_TRUE(browser.goUp());
    EXPECT_EQ(browser.folder(), u"\\");
}

// Index 2 in `apps` is Alpha.EXE, after the two folders. The choice is its full path, and an index
// past the end gives no choice.
TEST_F(BrowserFixture, AFileIsChosenWithItsFullPath) {
    ASSERT_TRUE(browser.goTo(u"\\apps\\"));
    browser.list(device.root());
    const auto chosen = browser.activate(2);
    EXPECT_FALSE(chosen.entered);
    EXPECT_EQ(chosen.chosen, u"\\apps\\Alpha.EXE");
    EXPECT_FALSE(browser.activate(99).chosen);
}

// A field that names an existing file moves the browser to that file's folder, and after listing,
// that file's row is selected.
TEST_F(BrowserFixture, AFieldNamingAnExistingFileStartsInItsFolderWithItSelected) {
    browser.startFrom(device.root(), u"\\apps\\Notes.txt");
    EXPECT_EQ(browser.folder(), u"\\apps\\");
    browser.list(device.root());
    ASSERT_GE(browser.selectedRow(), 0);
    EXPECT_EQ(browser.entries()[static_cast<std::size_t>(browser.selectedRow())].name,
              u"Notes.txt");
}

// Texts that name no existing file keep the folder from the last use: an empty text, a missing
// file, a folder without its trailing backslash, and a name with no path.
TEST_F(BrowserFixture, OtherFieldTextsKeepTheFolderOfTheLastUse) {
    ASSERT_TRUE(browser.goTo(u"\\Windows\\"));
    for (std::u16string_view text :
         {std::u16string_view(u""), std::u16string_view(u"\\apps\\missing.exe"),
          std::u16string_view(u"\\apps\\Games"), std::u16string_view(u"Notes.txt")}) {
        browser.startFrom(device.root(), text);
        EXPECT_EQ(browser.folder(), u"\\Windows\\");
    }
}

// A folder that is missing can still be set with `goTo`. Listing it gives no entries and selection
// -1, and going up still works.
TEST_F(BrowserFixture, AFolderThatCannotBeReadListsNothingAndLeavesTheWayUp) {
    ASSERT_TRUE(browser.goTo(u"\\gone\\"));
    browser.list(device.root());
    EXPECT_TRUE(browser.entries().empty());
    EXPECT_EQ(browser.selectedRow(), -1);
    EXPECT_FALSE(browser.activate(0).entered);
    EXPECT_TRUE(browser.goUp());
}

// A path that would pass 259 characters is neither entered nor chosen, and never cut.
TEST_F(BrowserFixture, EntriesPastThePathLimitAreListedButUnreachable) {
    const std::string deep(240, 'd');  // "\" + 240 + "\" = 242 characters
    device.makeFolder("fs/" + deep + "/" + std::string(16, 'f'));  // 242 + 16 + "\" = 259
    device.makeFolder("fs/" + deep + "/" + std::string(17, 'g'));  // 260 with its "\"
    device.write(deep + "/" + std::string(17, 'a'), "fits");       // 259
    device.write(deep + "/" + std::string(18, 'b'), "too long");   // 260
    ASSERT_TRUE(browser.goTo(u"\\" + std::u16string(240, u'd') + u"\\"));
    browser.list(device.root());
    // Folders are listed first, so the order is f (16), g (17), a (17), b (18). This is why
    // entries 1 and 3 are the unreachable ones.
    ASSERT_EQ(browser.entries().size(), 4u);
    const std::u16string before = browser.folder();

    EXPECT_FALSE(browser.entries()[1].reachable);  // the 17-letter folder
    EXPECT_FALSE(browser.activate(1).entered);
    EXPECT_EQ(browser.folder(), before);
    EXPECT_FALSE(browser.entries()[3].reachable);  // the 18-letter file
    EXPECT_FALSE(browser.activate(3).chosen);

    EXPECT_TRUE(browser.entries()[2].reachable);
    const auto chosen = browser.activate(2);
    ASSERT_TRUE(chosen.chosen);
    // The file that fits has a full path of exactly the limit, and so does the folder entered at
    // index 0, counting its trailing "\".
    EXPECT_EQ(chosen.chosen->size(), kBrowsePathChars);
    EXPECT_TRUE(browser.entries()[0].reachable);
    EXPECT_TRUE(browser.activate(0).entered);
    EXPECT_EQ(browser.folder().size(), kBrowsePathChars);
}

}  // namespace
}  // namespace orlavo::editor
