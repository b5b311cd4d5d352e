// "\Windows\peghelp.exe", the phone's help viewer: shows the help file its command line names
// ("\windows\Orlavo.htm#_Schedule") at the anchor, in a window the size of the device's screen.
#include <QApplication>
#include <QString>

#include "device/help/help_target.h"
#include "device/help/help_window.h"
#include "platform/device/device.h"
#include "platform/files/device_path.h"
#include "platform/files/process.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"

namespace {
// Copies the UTF-16 code units by explicit length, so the QString holds the whole string.
QString qt(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

int main(int argc, char** argv) {
    const std::u16string line = ce::commandLine(argc, argv);
    // The viewer opens the device it runs in. Without it there is nothing to show, so it exits
    // with 1.
    auto device = ce::Device::openOwn();
    if (!device) {
        ce::reportOwnDeviceError(device.error());
        return 1;
    }
    const auto screen = ceui::readDeviceScreen(*device);
    // Runs before QApplication is built, with the device screen's DPI, or 96 when the screen
    // cannot be read.
    ceui::prepareApplication(screen ? screen->dpi : 96);
    // Qt sees only the program name. The other arguments form the help command line, not Qt
    // options.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    orlavo::device::HelpWindow window;
    window.resize(screen ? screen->width : 240, screen ? screen->height : 320);
    const auto target = orlavo::device::parseHelpCommandLine(line);
    if (!target) {
        window.showProblem(QStringLiteral("No help file was named."));
    } else {
        // A device path that toHostPath cannot map becomes a page in the window rather than an
        // exit.
        const auto host = ce::toHostPath(device->root(), target->devicePath);
        if (!host) {
            window.showProblem(
                QStringLiteral("%1 is not a file of this device.").arg(qt(target->devicePath)));
        } else {
            (void)window.open(*host, qt(target->anchor), qt(target->devicePath));
        }
    }
    window.show();
    return app.exec();
}
