/*
 * Shows the information box: the given text is split into heading, body and footer labels beneath
 * a picture. layOut places all four from layoutInfoBox, once at construction and again on every
 * resize. The body's line count and whether the footer has a line break feed that layout, so the
 * text is split before the labels are made.
 */
#include "editor/window/info_box_dialog.h"

#include <QFontMetrics>

#include "core/module_folder.h"

namespace orlavo::editor {

InfoBoxDialog::InfoBoxDialog(QWidget* owner, const EditorContext& context, Pictures& pictures,
                             std::u16string_view text)
    : ceui::FullScreenDialog(owner, QSize(context.screen.width, context.screen.height)),
      context_(context),
      text_(splitInfoText(text)) {
    setObjectName(QStringLiteral("120"));
    setWindowTitle(context.text(u"APP_NAME"));
    softKeys()->setCommand(ceui::SoftKey::Left, context.text(u"BTN_DONE"), ceui::kCommandOk);
    connect(softKeys(), &ceui::SoftKeyBar::helpRequested, this, [&context] {
        showHelp(context.device, context.texts.helpFileName() + u"#Main_Contents");
    });

    const auto label = [this](int number, const std::u16string& value) {
        auto* made = new QLabel(QString::fromStdU16String(value), content());
        made->setObjectName(QString::number(number));
        made->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        made->setWordWrap(true);
        return made;
    };
    heading_ = label(124, text_.heading);
    body_ = label(125, text_.body);
    footer_ = label(121, text_.footer);
    picture_ = new QLabel(content());
    picture_->setObjectName(QStringLiteral("126"));

    // Fonts derive from the heading's default line height h: heading and footer are bold at h and
    // the body is four fifths of it, e.g. h = 20 gives 16, while h = 1 gives 0, which is raised to
    // 1.
    const int h = QFontMetrics(heading_->font()).height();
    QFont strong(QStringLiteral("Tahoma"));
    strong.setPixelSize(h);
    strong.setWeight(QFont::Bold);
    QFont plain(QStringLiteral("Tahoma"));
    plain.setPixelSize(std::max(1, 4 * h / 5));
    heading_->setFont(strong);
    footer_->setFont(strong);
    body_->setFont(plain);
    QPalette footerColours = footer_->palette();
    footerColours.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    footer_->setPalette(footerColours);

    // Only pictureSize is read from this call, so unit sizes are passed; the pixmap is made once
    // here, and layOut only moves its label.
    const int side = layoutInfoBox(context.screenClass(), 1, 1, 1, 1, false).pictureSize;
    picture_->setPixmap(pictures.picture(240, QSize(side, side)));
    layOut();
}

void InfoBoxDialog::resizeEvent(QResizeEvent* event) {
    // The base class runs first so that content() already has its new size when the labels are
    // placed.
    ceui::FullScreenDialog::resizeEvent(event);
    layOut();
}

void InfoBoxDialog::layOut() {
    const QSize area = content()->size();
    const int headingHeight = QFontMetrics(heading_->font()).height();
    // Lines are newlines plus one, so "a\nb" counts 2 and is given twice the body font's height;
    // an empty body takes no height.
    const int bodyLines =
        text_.body.empty()
            ? 0
            : 1 + static_cast<int>(std::count(text_.body.begin(), text_.body.end(), u'\n'));
    const int bodyHeight = bodyLines * QFontMetrics(body_->font()).height();
    const InfoLayout layout =
        layoutInfoBox(context_.screenClass(), area.width(), area.height(), headingHeight,
                      bodyHeight, text_.footer.find(u'\n') != std::u16string::npos);
    const auto place = [](QWidget* widget, const Box& box) {
        widget->setGeometry(box.x, box.y, box.width, box.height);
    };
    place(picture_, layout.picture);
    place(heading_, layout.heading);
    place(body_, layout.body);
    place(footer_, layout.footer);
}

std::u16string aboutText() {
    return u"Orlavo 1.0\n"
           u"Your phone does what you planned,\n"
           u"at the time you chose.\n"
           u"(c) 2026 Orlavo";
}

}  // namespace orlavo::editor
