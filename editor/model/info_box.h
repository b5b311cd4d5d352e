// The information box's text and layout as plain values: the text split into heading, body and
// footer, and where the picture and the three texts go for a screen class and a dialog size.
#pragma once

#include <string>
#include <string_view>

namespace orlavo::editor {

// The text holds at most this many characters; more is cut.
inline constexpr std::size_t kInfoTextMaxChars = 1023;

struct InfoText {
    std::u16string heading;  // up to the first line feed (all of it when there is none)
    std::u16string body;     // the next two lines, or what remains when fewer follow
    std::u16string footer;   // everything after that
};

InfoText splitInfoText(std::u16string_view text);

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

struct InfoLayout {
    int margin = 0;       // 16, 24 or 32 by screen class
    int pictureSize = 0;  // 48, 72 or 96
    Box picture;
    Box heading;
    Box body;
    Box footer;
};

// `headingHeight` is one line of the heading font, `bodyHeight` the body's measured height; the
// footer is one heading line high, two when its text holds a line feed.
InfoLayout layoutInfoBox(int screenClass, int dialogWidth, int dialogHeight, int headingHeight,
                         int bodyHeight, bool footerTwoLines);

}  // namespace orlavo::editor
