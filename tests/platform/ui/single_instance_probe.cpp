// The other process of the single-instance tests. Usage: single_instance_probe DEVICE_ROOT NAME.
// It claims NAME on the device. As the first it prints "first", shows a minimised window and then
// prints "activated <state>" for every activation request, <state> being "normal" when the window
// was brought back from minimised; it ends when its standard input ends. As a later start it
// asks the first to come to the front, prints "second" and ends with 0 once answered (3 if not).
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>

#include "platform/ui/application.h"
#include "platform/ui/single_instance.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: single_instance_probe DEVICE_ROOT NAME\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ceui::prepareApplication();
    QApplication app(argc, argv);
    const QString name = QString::fromUtf8(argv[2]);
    ceui::SingleInstance instance(ce::DeviceRoot(argv[1]), name.toStdU16String());
    const auto first = instance.tryBecomeFirst();
    if (!first) {
        std::fprintf(stderr, "%s\n", first.error().message().c_str());
        return 4;
    }
    if (!*first) {
        std::printf("second\n");
        std::fflush(stdout);
        const auto asked = instance.requestActivate();
        if (!asked.ok()) std::fprintf(stderr, "%s\n", asked.error().message().c_str());
        return asked.ok() ? 0 : 3;
    }

    QWidget window;
    window.resize(240, 320);
    window.showMinimized();
    instance.setWindow(&window);
    QObject::connect(&instance, &ceui::SingleInstance::activateRequested, [&window] {
        std::printf("activated %s\n", window.isMinimized() ? "minimised" : "normal");
        std::fflush(stdout);
        window.showMinimized();
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&app] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) app.quit();
    });
    std::printf("first\n");
    std::fflush(stdout);
    return app.exec();
}
