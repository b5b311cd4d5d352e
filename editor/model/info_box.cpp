/*
 * Splits the information box's text into heading, body and footer, and places the picture and the
 * three texts in a dialog, centring the picture and spreading the spare height over equal gaps.
 */
#include "editor/model/info_box.h"

namespace orlavo::editor {

InfoText splitInfoText(std::u16string_view text) {
    text = text.substr(0, kInfoTextMaxChars);
    InfoText parts;
    const auto first = text.find(u'\n');
    if (first == std::u16string_view::npos) {
        parts.heading = text;
        return parts;
    }
    parts.heading = text.substr(0, first);
    const std::u16string_view rest = text.substr(first + 1);
    const auto second = rest.find(u'\n');
    // The footer starts after the second line feed of the rest: "A\nB\nC\nD" gives heading A, body
    // "B\nC" and footer D; with fewer line feeds in the rest, all of it is body.
    const auto third = second == std::u16string_view::npos ? second : rest.find(u'\n', second + 1);
    if (third == std::u16string_view::npos) {
        parts.body = rest;
        return parts;
    }
    parts.body = rest.substr(0, third);
    parts.footer = rest.substr(third + 1);
    return parts;
}

InfoLayout layoutInfoBox(int screenClass, int dialogWidth, int dialogHeight, int headingHeight,
                         int bodyHeight, bool footerTwoLines) {
    InfoLayout layout;
    // The screen class is clamped to 0..2, so class 1 gives margin 24 and picture 72, and class 5
    // acts as 2.
    const int cls = screenClass < 0 ? 0 : (screenClass > 2 ? 2 : screenClass);
    layout.margin = 16 + 8 * cls;
    layout.pictureSize = 48 + 24 * cls;
    const int m = layout.margin;
    const int p = layout.pictureSize;
    const int footerHeight = footerTwoLines ? 2 * headingHeight : headingHeight;
    const int content = p + (headingHeight + m / 4) + bodyHeight + footerHeight;
    // One third of the height the content leaves free; it is used above the picture and between
    // body and footer.
    const int gap = (dialogHeight - content) / 3;

    layout.picture = {(dialogWidth - p) / 2, gap, p, p};
    const int textWidth = dialogWidth - m;
    layout.heading = {m / 2, gap + p + m / 4, textWidth, headingHeight};
    layout.body = {m / 2, layout.heading.y + headingHeight, textWidth, bodyHeight};
    layout.footer = {m / 2, layout.body.y + bodyHeight + gap, textWidth, footerHeight};
    return layout;
}

}  // namespace orlavo::editor
