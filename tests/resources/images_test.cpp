// The editor's pictures (resources/images): one per role of the event list and the about box, each
// a valid SVG that renders at the sizes of the three screen classes with a transparent outside
// and a drawn inside, and the selected image of a row differs from its normal one.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kImages = std::filesystem::path(ORLAVO_RESOURCES_DIR) / "images";

struct Role {
    std::string file;
    std::vector<QSize> sizes;  // class 0, 1, 2 (the icon: small and large)
};

const std::vector<QSize> kActionSizes = {{28, 28}, {40, 40}, {56, 56}};
const std::vector<QSize> kMarkSizes = {{12, 12}, {16, 16}, {24, 22}};

std::vector<Role> roles() {
    std::vector<Role> all;
    for (const char* stem :
         {"call_forward_on", "call_forward_off", "sms", "flight_mode_on", "flight_mode_off",
          "bluetooth_on", "bluetooth_off", "run_program", "restart", "gprs_off", "wifi_on",
          "wifi_off", "volume_normal", "volume_vibrate", "volume_silent"}) {
        all.push_back({"action_" + std::string(stem) + ".svg", kActionSizes});
        all.push_back({"action_" + std::string(stem) + "_selected.svg", kActionSizes});
    }
    for (const char* mark : {"mark_disabled.svg", "mark_outdated.svg", "mark_skip.svg"}) {
        all.push_back({mark, kMarkSizes});
    }
    all.push_back({"about.svg", {{48, 48}, {72, 72}, {96, 96}}});
    all.push_back({"app_icon.svg", {{16, 16}, {32, 32}}});
    return all;
}

// The picture drawn as the editor draws it: kept square, centred in the place.
QImage render(const std::filesystem::path& file, QSize size) {
    QSvgRenderer renderer(QString::fromStdString(file.string()));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!renderer.isValid()) return {};
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

TEST(ImagesTest, EveryRoleRendersAtItsSizes) {
    const QString dump = qEnvironmentVariable("ORLAVO_IMAGE_DUMP");
    for (const Role& role : roles()) {
        SCOPED_TRACE(role.file);
        for (const QSize size : role.sizes) {
            const QImage image = render(kImages / role.file, size);
            ASSERT_FALSE(image.isNull()) << "not a valid SVG";
            // The corners are outside the tile or the disc: transparent, as the list's
            // background must show there.
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
            EXPECT_EQ(qAlpha(image.pixel(size.width() - 1, size.height() - 1)), 0);
            // The middle is drawn, and not in one colour only: a glyph on its ground.
            QSet<QRgb> colours;
            for (int y = size.height() / 4; y < size.height() * 3 / 4; ++y) {
                for (int x = size.width() / 4; x < size.width() * 3 / 4; ++x) {
                    EXPECT_GT(qAlpha(image.pixel(x, y)), 0);
                    colours.insert(image.pixel(x, y));
                }
            }
            EXPECT_GT(colours.size(), 1);
            if (!dump.isEmpty()) {
                QDir().mkpath(dump);
                image.save(QStringLiteral("%1/%2-%3x%4.png")
                               .arg(dump, QString::fromStdString(role.file).chopped(4))
                               .arg(size.width())
                               .arg(size.height()));
            }
        }
    }
}

TEST(ImagesTest, ASelectedRowShowsAnotherPictureThanANormalOne) {
    for (const char* stem : {"call_forward_on", "sms", "flight_mode_off", "wifi_on",
                             "volume_silent", "gprs_off", "restart"}) {
        const std::string normal = "action_" + std::string(stem) + ".svg";
        const std::string selected = "action_" + std::string(stem) + "_selected.svg";
        EXPECT_NE(render(kImages / normal, {28, 28}), render(kImages / selected, {28, 28})) << stem;
    }
}

TEST(ImagesTest, TheResourceListNamesEveryPictureOnce) {
    std::ifstream in(kImages / "images.qrc");
    const std::string qrc{std::istreambuf_iterator<char>(in), {}};
    std::set<std::string> listed;
    const std::regex file("<file>([^<]+)</file>");
    for (auto it = std::sregex_iterator(qrc.begin(), qrc.end(), file); it != std::sregex_iterator();
         ++it) {
        EXPECT_TRUE(listed.insert((*it)[1]).second) << (*it)[1] << " listed twice";
    }
    std::set<std::string> drawn;
    for (const auto& entry : std::filesystem::directory_iterator(kImages)) {
        if (entry.path().extension() == ".svg") drawn.insert(entry.path().filename().string());
    }
    EXPECT_EQ(listed, drawn);
    for (const Role& role : roles()) EXPECT_EQ(drawn.count(role.file), 1u) << role.file;
}

}  // namespace
