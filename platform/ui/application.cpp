#include "platform/ui/application.h"

#include <QByteArray>
#include <QtGlobal>

namespace ceui {

void prepareApplication(std::uint32_t dpi) {
    // Qt 6 always scales by the display's ratio; these turn every source of a ratio off.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", QByteArray("0"));
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    // The logical density is what the style scales its metrics by; fonts are set in pixels
    // (ScaleToDpi), so it changes no text size.
    qputenv("QT_FONT_DPI", QByteArray::number(dpi == 0 ? 96u : dpi));
}

}  // namespace ceui
