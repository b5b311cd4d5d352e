#include "editor/window/pictures.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace orlavo::editor {

const QPixmap& Pictures::picture(int number, QSize size) {
    auto it = cache_.find(number);
    if (it != cache_.end()) return *it;
    QPixmap pixmap;
    const QString path = QStringLiteral(":/pictures/%1.svg").arg(number);
    if (number != 0 && QFile::exists(path)) {
        QSvgRenderer renderer(path);
        if (renderer.isValid()) {
            pixmap = QPixmap(size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer.render(&painter);
        }
    }
    return *cache_.insert(number, pixmap);
}

}  // namespace orlavo::editor
