// The editor's start as Orlavo.exe runs it, on the device folder given, ending at the first paint
// of its list (it prints "painted" then). Started by orlavo_editor_start_bench.
#include <QApplication>
#include <QListView>

#include "bench/first_paint.h"
#include "editor/window/editor_start.h"
#include "editor/window/main_window.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    ceui::prepareApplication();
    QApplication app(argc, argv);
    auto device = ce::Device::open(argv[1]);
    if (!device) return 1;
    orlavo::bench::FirstPaint watch;
    orlavo::editor::StartHooks hooks;
    hooks.shown = [&watch](QWidget& window) {
        auto* list = static_cast<orlavo::editor::MainWindow&>(window).listView();
        list->viewport()->installEventFilter(&watch);
    };
    return orlavo::editor::runEditor(*device, u"\\Program Files\\Orlavo\\", hooks);
}
