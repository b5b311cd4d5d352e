// What a windowed program of the device does before it makes its QApplication: the phone's
// screen has no scaling, so one pixel of a window is one device pixel, and the metrics that the
// screen values of the device give (ScaleToDpi, screen.h) are the only density there is.
#pragma once

#include <cstdint>

namespace ceui {

// Switches Qt's own high-DPI scaling off for this process and gives the style the screen's
// density, so that check boxes, radio buttons, arrows and scroll bars grow with the text on a
// dense screen instead of staying 96-dpi sized. Call before the QApplication exists: Qt reads
// the density once, when it opens the screen.
void prepareApplication(std::uint32_t dpi = 96);

}  // namespace ceui
