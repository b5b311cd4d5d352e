// The editor's pictures, compiled into the program (resources/images/images.qrc): one SVG per
// role, asked for by the role's resource number of screen class 0 and rendered once at the size
// of the screen class in use (a program runs in one class, so the number alone keys the cache).
#pragma once

#include <QHash>
#include <QPixmap>
#include <QSize>

namespace orlavo::editor {

class Pictures {
  public:
    Pictures();

    // A null pixmap for a number without a picture.
    const QPixmap& picture(int number, QSize size);

  private:
    QHash<int, QPixmap> cache_;
};

}  // namespace orlavo::editor
