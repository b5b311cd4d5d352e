// How a row of the event list looks, as plain values: the action picture (normal and selected),
// the state mark, bold or italic, grey text. Pictures are named by their resource numbers for
// screen class 0; the class adds 100 or 200 to an action picture, and the state marks have a
// number of their own per class.
#pragma once

#include "core/orv_item.h"
#include "platform/base/time.h"

namespace orlavo::editor {

struct ActionPictures {
    int normal = 0;  // 0: none
    int selected = 0;
    friend bool operator==(const ActionPictures&, const ActionPictures&) = default;
};

// The pictures of the event's action in screen class 0 (0 for an action without one).
ActionPictures actionPictures(const ORVItem& event);
// The same numbers for a screen class (0, 1 or 2).
ActionPictures actionPictures(const ORVItem& event, int screenClass);

enum class StateMark { kNone, kDisabled, kOutdated, kSkipNext };

// In this order: disabled, outdated, next occurrence skipped.
StateMark stateMark(const ORVItem& event, ce::FileTime now);
// The mark's picture number for a screen class; 0 for none.
int stateMarkPicture(StateMark mark, int screenClass);

// Action pictures are 28, 40 and 56 pixels square; marks 12 x 12, 16 x 16 and 24 x 22.
int actionPictureSize(int screenClass);
struct MarkSize {
    int width;
    int height;
};
MarkSize stateMarkSize(int screenClass);

struct RowText {
    bool bold = false;  // the upper line: bold when enabled and not outdated, else italic
    bool grey = false;  // an unselected row in the grey-text colour
    friend bool operator==(const RowText&, const RowText&) = default;
};

RowText rowText(const ORVItem& event, ce::FileTime now);

}  // namespace orlavo::editor
