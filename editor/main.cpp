// Orlavo.exe, the editor: the list of events, its commands and the options, on the device it is
// installed in.
#include <QApplication>
#include <exception>

#include "core/module_folder.h"
#include "editor/window/editor_start.h"
#include "platform/device/device.h"
#include "platform/files/process.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"

int main(int argc, char** argv) {
    try {
        auto device = ce::Device::openOwn();
        if (!device) {
            ce::reportOwnDeviceError(device.error());
            return 0;
        }
        const auto screen = ceui::readDeviceScreen(*device);
        ceui::prepareApplication(screen ? screen->dpi : 96);
        QApplication app(argc, argv);
        const auto folder = orlavo::moduleFolder();
        if (!folder) return 0;
        return orlavo::editor::runEditor(*device, *folder);
    } catch (const std::exception&) {
        // Out of memory at start: the start just ends, as a failed start does.
        return 0;
    }
}
