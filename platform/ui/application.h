// What a windowed program of the device does before it makes its QApplication: the phone's
// screen has no scaling, so one pixel of a window is one device pixel, and the metrics that the
// screen values of the device give (ScaleToDpi, screen.h) are the only density there is.
#pragma once

namespace ceui {

// Switches Qt's own high-DPI scaling off for this process. Call before the QApplication exists.
void prepareApplication();

}  // namespace ceui
