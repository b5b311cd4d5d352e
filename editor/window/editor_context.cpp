#include "editor/window/editor_context.h"

#include <QApplication>
#include <QFont>

namespace orlavo::editor {

namespace {
// The system font's height in pixels on a 96-dpi screen.
constexpr int kSystemFontPixels = 12;
}  // namespace

void EditorContext::applyScreenFont() const {
    QFont font = QApplication::font();
    font.setPixelSize(scale(kSystemFontPixels));
    QApplication::setFont(font);
}

}  // namespace orlavo::editor
