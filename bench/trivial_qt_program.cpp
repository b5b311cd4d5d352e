// The peer of the editor's start: a plain Qt Widgets program with one list, ending at its first
// paint (it prints "painted" then).
#include <QApplication>
#include <QEvent>
#include <QListWidget>
#include <cstdio>

#include "platform/ui/application.h"

namespace {

class FirstPaint : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::printf("painted\n");
                    std::fflush(stdout);
                    QApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    ceui::prepareApplication();
    QApplication app(argc, argv);
    QListWidget list;
    for (int i = 0; i < 1000; ++i) list.addItem(QStringLiteral("Event %1").arg(i));
    list.resize(240, 320);
    FirstPaint watch;
    list.viewport()->installEventFilter(&watch);
    list.show();
    return QApplication::exec();
}
