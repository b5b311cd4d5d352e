/*
 * Exercises the device help viewer in two parts. parseHelpCommandLine splits a command line into a
 * device file path and an anchor. HelpWindow is a Qt window that shows an HTML file, keeps a
 * history, and is driven by soft keys. The window fixture writes a long page with two anchors 200
 * paragraphs apart, so jumping from one to the other produces a large, measurable scroll.
 */
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>
#include <fstream>

#include "device/help/help_target.h"
#include "device/help/help_window.h"
#include "tests/support/temp_device.h"

namespace {

using orlavo::device::HelpWindow;
using orlavo::device::parseHelpCommandLine;

TEST(HelpCommandLineTest, NamesTheFileAndTheAnchor) {
    struct Case {
        const char16_t* line;
        const char16_t* path;
        const char16_t* anchor;
    };
    // The cases cover trimming of surrounding spaces and a missing anchor, which gives an empty
    // one. A bare file name is placed under \Windows, and a quoted path with spaces may have its
    // anchor either outside or inside the quotes.
    const Case cases[] = {
        {u"\\windows\\Orlavo.htm#Main_Contents", u"\\windows\\Orlavo.htm", u"Main_Contents"},
        {u"  \\windows\\Orlavo.htm#_Schedule  ", u"\\windows\\Orlavo.htm", u"_Schedule"},
        {u"\\windows\\Orlavo.htm", u"\\windows\\Orlavo.htm", u""},
        {u"Orlavo.htm#_SMS_Options", u"\\Windows\\Orlavo.htm", u"_SMS_Options"},
        {u"\"\\Program Files\\Orlavo\\My Help.htm\"#_General_Options",
         u"\\Program Files\\Orlavo\\My Help.htm", u"_General_Options"},
        {u"\"\\Program Files\\Orlavo\\My Help.htm#top\"", u"\\Program Files\\Orlavo\\My Help.htm",
         u"top"},
        // A "#" in a folder name belongs to the path; the anchor follows the file name.
        {u"\\C#\\notes.htm#a", u"\\C#\\notes.htm", u"a"},
    };
    for (const auto& c : cases) {
        const auto target = parseHelpCommandLine(c.line);
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->devicePath, c.path);
        EXPECT_EQ(target->anchor, c.anchor);
    }
    // An empty or blank line, an anchor alone and a relative path with a folder all give no
    // target, unlike a bare file name.
    for (const char16_t* nothing : {u"", u"   ", u"#Main_Contents", u"docs\\help.htm"}) {
        EXPECT_FALSE(parseHelpCommandLine(nothing).has_value());
    }
}

class HelpWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = folder_ / "help.htm";
        std::ofstream out(file_);
        out << "<html><body><h1><a name=\"Main_Contents\">Contents</a></h1>"
               "<p><a href=\"#_Schedule\">Schedule</a></p>";
        for (int i = 0; i < 200; ++i) out << "<p>Line " << i << "</p>";
        out << "<h2><a name=\"_Schedule\">Schedule</a></h2><p>When events run.</p>";
        for (int i = 0; i < 200; ++i) out << "<p>More " << i << "</p>";
        out << "</body></html>";
        // The small window keeps the page far taller than the viewport, so the two anchors land at
        // clearly different scroll positions.
        window_.resize(240, 320);
        window_.show();
    }
    int scrolled() const { return window_.browser()->verticalScrollBar()->value(); }

    orlavo::test::TempFolder folder_;
    std::filesystem::path file_;
    HelpWindow window_;
};

TEST_F(HelpWindowTest, OpensAtTheAnchorAndBackReturnsToThePageBefore) {
    ASSERT_TRUE(window_.open(file_, "Main_Contents", "\\Windows\\help.htm"));
    const int top = scrolled();
    EXPECT_LT(top, 50);  // the heading's margin at most
    // With one page visited there is nothing to go back to, so the right soft key is disabled.
    EXPECT_FALSE(window_.softKeys()->keyEnabled(ceui::SoftKey::Right));

    ASSERT_TRUE(window_.open(file_, "_Schedule", "\\Windows\\help.htm"));
    EXPECT_GT(scrolled(), top + 1000);  // past the two hundred lines before the anchor
    EXPECT_TRUE(window_.softKeys()->keyEnabled(ceui::SoftKey::Right));
    // The right soft key goes back, restoring both the earlier anchor and its exact scroll offset.
    window_.softKeys()->press(ceui::SoftKey::Right);
    EXPECT_EQ(window_.browser()->source().fragment(), "Main_Contents");
    EXPECT_EQ(scrolled(), top);

    // The left soft key closes the window.
    window_.softKeys()->press(ceui::SoftKey::Left);
    EXPECT_FALSE(window_.isVisible());
}

TEST_F(HelpWindowTest, AMissingFileIsSaidInTheWindow) {
    // open returns false for a missing file but still shows a message in the window, naming the
    // device path rather than the host path.
    EXPECT_FALSE(window_.open(folder_ / "none.htm", "", "\\Windows\\none.htm"));
    EXPECT_TRUE(window_.browser()->toPlainText().contains(
        "The help file \\Windows\\none.htm cannot be found"));
}

}  // namespace
