// The peer of the editor's start: a plain Qt Widgets program with one list, ending at its first
// paint (it prints "painted" then).
#include <QApplication>
#include <QListWidget>

#include "bench/first_paint.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
    ceui::prepareApplication();
    QApplication app(argc, argv);
    QListWidget list;
    for (int i = 0; i < 1000; ++i) list.addItem(QStringLiteral("Event %1").arg(i));
    list.resize(240, 320);
    orlavo::bench::FirstPaint watch;
    list.viewport()->installEventFilter(&watch);
    list.show();
    return QApplication::exec();
}
