#include "editor/window/pictures.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

// The pictures live in a static library: naming their registration here keeps the linker from
// dropping it. Qt's macro must be used outside any namespace.
static void registerPictures() {
    Q_INIT_RESOURCE(pictures);
}

namespace orlavo::editor {

Pictures::Pictures() {
    registerPictures();
}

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
            // Drawn square: a mark of 24 x 22 keeps its shape, centred in its box.
            QSizeF drawn = renderer.defaultSize().scaled(size, Qt::KeepAspectRatio);
            QRectF target(QPointF(0, 0), drawn);
            target.moveCenter(QRectF(QPointF(0, 0), size).center());
            QPainter painter(&pixmap);
            renderer.render(&painter, target);
        }
    }
    return *cache_.insert(number, pixmap);
}

}  // namespace orlavo::editor
