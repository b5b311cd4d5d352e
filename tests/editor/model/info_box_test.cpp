// The information box's text split and layout.
#include "editor/model/info_box.h"

#include <gtest/gtest.h>

#include "platform/base/text.h"

namespace orlavo::editor {
namespace {

// The cases fix how the text splits: the first line is the heading, the next two lines are the
// body, and any remaining lines are the footer. The newlines between parts are dropped. For
// example, "\n\n\n" has four empty lines, so the heading is "", the body is "" joined to "" as
// "\n", and the footer is "".
TEST(InfoBox, TextSplit) {
    struct Case {
        std::u16string_view text;
        std::u16string_view heading;
        std::u16string_view body;
        std::u16string_view footer;
    };
    const Case cases[] = {
        {u"Orlavo", u"Orlavo", u"", u""},
        {u"H\nB1", u"H", u"B1", u""},
        {u"H\nB1\nB2", u"H", u"B1\nB2", u""},
        {u"H\nB1\nB2\nF1", u"H", u"B1\nB2", u"F1"},
        {u"H\nB1\nB2\nF1\nF2", u"H", u"B1\nB2", u"F1\nF2"},
        {u"\n\n\n", u"", u"\n", u""},
        {u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        const InfoText parts = splitInfoText(c.text);
        EXPECT_EQ(ce::toUtf8(parts.heading), ce::toUtf8(c.heading));
        EXPECT_EQ(ce::toUtf8(parts.body), ce::toUtf8(c.body));
        EXPECT_EQ(ce::toUtf8(parts.footer), ce::toUtf8(c.footer));
    }
    // This is a single 1100-character line, so all of it would be heading; the check shows the
    // heading is cut to 1023 characters.
    const std::u16string longText(1100, u'x');
    EXPECT_EQ(splitInfoText(longText).heading.size(), 1023u);
}

TEST(InfoBox, LayoutByScreenClass) {
    // 480 x 640 (class 2): picture 96, margin 32; heading 20, body 32, footer two lines.
    const InfoLayout big = layoutInfoBox(2, 480, 600, 20, 32, true);
    EXPECT_EQ(big.pictureSize, 96);
    EXPECT_EQ(big.margin, 32);
    // The picture (96), spacing (8), heading (20), body (32) and two-line footer (2 × 20) take 196
    // pixels. The 404 left over is split into three gaps by integer division: 134.
    const int gap = (600 - (96 + 20 + 8 + 32 + 40)) / 3;
    // The picture is centred: (480 - 96) / 2 = 192. The text boxes start at half the margin (16)
    // and are the screen width minus the margin (448) wide.
    EXPECT_EQ(big.picture, (Box{192, gap, 96, 96}));
    EXPECT_EQ(big.heading, (Box{16, gap + 96 + 8, 448, 20}));
    EXPECT_EQ(big.body, (Box{16, gap + 96 + 8 + 20, 448, 32}));
    // The footer sits one more gap below the body; the rest of the height stays below it.
    EXPECT_EQ(big.footer, (Box{16, gap + 96 + 8 + 20 + 32 + gap, 448, 40}));

    // Class 0 gives picture 48 and margin 16, so the text starts at x 8 and is 224 wide. The
    // one-line footer is one heading line (14) high.
    const InfoLayout small = layoutInfoBox(0, 240, 270, 14, 22, false);
    EXPECT_EQ(small.pictureSize, 48);
    EXPECT_EQ(small.margin, 16);
    EXPECT_EQ(small.footer.height, 14);
    EXPECT_EQ(small.heading.x, 8);
    EXPECT_EQ(small.heading.width, 224);
    EXPECT_EQ(layoutInfoBox(1, 320, 300, 14, 22, false).pictureSize, 72);
    EXPECT_EQ(layoutInfoBox(1, 320, 300, 14, 22, false).margin, 24);
}

}  // namespace
}  // namespace orlavo::editor
