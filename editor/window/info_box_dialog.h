// The information box: a large picture over a heading, a body of two lines and a footer, laid out
// by the screen class (info_box.h), with Done as its soft key.
#pragma once

#include <QLabel>

#include "editor/model/info_box.h"
#include "editor/window/editor_context.h"
#include "editor/window/pictures.h"
#include "platform/ui/full_screen_dialog.h"

namespace orlavo::editor {

class InfoBoxDialog : public ceui::FullScreenDialog {
    Q_OBJECT

  public:
    InfoBoxDialog(QWidget* owner, const EditorContext& context, Pictures& pictures,
                  std::u16string_view text);

    QLabel* heading() const { return heading_; }
    QLabel* body() const { return body_; }
    QLabel* footer() const { return footer_; }
    QLabel* picture() const { return picture_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void layOut();

    const EditorContext& context_;
    InfoText text_;
    QLabel* picture_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* body_ = nullptr;
    QLabel* footer_ = nullptr;
};

// Our own about text: the product, what it does, and its version.
std::u16string aboutText();

}  // namespace orlavo::editor
