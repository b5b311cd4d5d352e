#include "editor/window/pictures.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

// The pictures live in a static library: naming their registration here keeps the linker from
// dropping it. Qt's macro must be used outside any namespace.
static void registerPictures() {
    Q_INIT_RESOURCE(images);
}

namespace orlavo::editor {

namespace {

// The file of each picture number (screen class 0) in the shipped set.
QString fileOf(int number) {
    static const QHash<int, QString> kFiles = {
        {170, "mark_disabled"},
        {171, "mark_outdated"},
        {173, "mark_skip"},
        {240, "about"},
        {300, "action_flight_mode_on"},
        {301, "action_flight_mode_off"},
        {302, "action_flight_mode_on_selected"},
        {303, "action_flight_mode_off_selected"},
        {304, "action_volume_normal"},
        {305, "action_volume_vibrate"},
        {306, "action_volume_silent"},
        {307, "action_volume_normal_selected"},
        {308, "action_volume_vibrate_selected"},
        {309, "action_volume_silent_selected"},
        {310, "action_bluetooth_on"},
        {311, "action_bluetooth_off"},
        {312, "action_bluetooth_on_selected"},
        {313, "action_bluetooth_off_selected"},
        {314, "action_sms"},
        {315, "action_sms_selected"},
        {316, "action_restart"},
        {317, "action_restart_selected"},
        {318, "action_run_program"},
        {320, "action_call_forward_off_selected"},
        {321, "action_call_forward_on_selected"},
        {322, "action_call_forward_off"},
        {323, "action_call_forward_on"},
        {324, "action_gprs_off_selected"},
        {325, "action_gprs_off"},
        {326, "action_wifi_on_selected"},
        {327, "action_wifi_off_selected"},
        {328, "action_wifi_on"},
        {329, "action_wifi_off"},
    };
    const auto it = kFiles.find(number);
    return it == kFiles.end() ? QString() : QStringLiteral(":/images/%1.svg").arg(*it);
}

}  // namespace

Pictures::Pictures() {
    registerPictures();
}

const QPixmap& Pictures::picture(int number, QSize size) {
    auto it = cache_.find(number);
    if (it != cache_.end()) return *it;
    QPixmap pixmap;
    const QString path = fileOf(number);
    if (!path.isEmpty() && QFile::exists(path)) {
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
