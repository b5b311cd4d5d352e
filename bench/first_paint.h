// Ends a start-up probe at the first paint of any of its widgets: prints "painted", then quits
// the event loop. Installed on the application as an event filter.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <cstdio>

namespace orlavo::bench {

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

}  // namespace orlavo::bench
