/*
 * Builds the filter page from kFilterBoxes: a scrolled group box with one check box per entry,
 * each started from the FilterState made from the given view. Done copies every box into that
 * state and replaces the held view with the state's applied result. Any other command leaves the
 * view as it came.
 */
#include "editor/window/filter_dialog.h"

#include <QGroupBox>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orlavo::editor {

FilterDialog::FilterDialog(QWidget* owner, const EditorContext& context, const ORVList::View& view)
    : ceui::FullScreenDialog(owner, QSize(context.screen.width, context.screen.height)),
      view_(view),
      state_(view) {
    setObjectName(QStringLiteral("148"));
    setWindowTitle(context.text(u"DLG_FILTER_HEADERTEXT"));
    softKeys()->setCommand(ceui::SoftKey::Left, context.text(u"BTN_DONE"), ceui::kCommandOk);
    softKeys()->setCommand(ceui::SoftKey::Right, context.text(u"BTN_CANCEL"), ceui::kCommandCancel);

    const int margin = context.scale(6);
    auto* outer = new QVBoxLayout(content());
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(content());
    // Resizable, so the inner page is stretched to the viewport and the area scrolls when the
    // boxes do not fit the screen.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* inner = new QWidget(scroll);
    scroll->setWidget(inner);
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(margin, margin, margin, margin);

    auto* group = new QGroupBox(context.text(u"DLG_FILTER_ACTION_STATIC"), inner);
    group->setObjectName(QStringLiteral("1009"));
    auto* boxes = new QVBoxLayout(group);
    boxes->setContentsMargins(2 * margin, margin / 2, 2 * margin, margin);
    boxes->setSpacing(margin / 2);
    // Box i stands for entry i of kFilterBoxes and for index i of the state; onCommand relies on
    // boxes_ keeping that order.
    for (std::size_t i = 0; i < kFilterBoxes.size(); ++i) {
        auto* box = new QCheckBox(context.text(kFilterBoxes[i].key), group);
        box->setObjectName(QString::number(kFilterBoxes[i].id));
        box->setChecked(state_.checked(i));
        boxes->addWidget(box);
        boxes_[i] = box;
    }
    layout->addWidget(group);
    layout->addStretch(1);
}

bool FilterDialog::onCommand(int command) {
    if (command == ceui::kCommandOk) {
        for (std::size_t i = 0; i < boxes_.size(); ++i)
            state_.setChecked(i, boxes_[i]->isChecked());
        // The state is brought up to date first, so applied works from the boxes as they are at
        // Done, not as they were when the dialog opened.
        view_ = state_.applied(view_);
    }
    return false;  // the dialog closes with the command
}

}  // namespace orlavo::editor
