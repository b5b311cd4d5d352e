#include "platform/ui/application.h"

#include <QByteArray>
#include <QtGlobal>

namespace ceui {

void prepareApplication() {
    // Qt 6 always scales by the display's ratio; these turn every source of a ratio off.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", QByteArray("0"));
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
}

}  // namespace ceui
