/*
 * Maps an event record to plain display values for its row in the event list. The action's
 * pictures come from a fixed table for screen class 0, and the overload adds the class offset. The
 * state mark is chosen in priority order and then looked up per class. The text style is derived
 * from the same enabled, outdated and skip state that the mark uses.
 */
#include "editor/model/row_look.h"

#include "core/storage_list.h"

namespace orlavo::editor {

ActionPictures actionPictures(const ORVItem& event) {
    const bool on = event.actionParam != 0;
    switch (event.actionType) {
        case CALL_FORWARD:
            return on ? ActionPictures{323, 321} : ActionPictures{322, 320};
        case SEND_SMS:
            return {314, 315};
        case FLIGHT_MODE:
            // Parameter 0 switches flight mode on.
            return on ? ActionPictures{301, 303} : ActionPictures{300, 302};
        case SWITCH_BT:
            return on ? ActionPictures{310, 312} : ActionPictures{311, 313};
        case RUN_PROGRAM:
            return {318, 318};
        case RESTART:
            return {316, 317};
        case GPRS_OFF:
            return {325, 324};
        case SWITCH_WIFI:
            return on ? ActionPictures{328, 326} : ActionPictures{329, 327};
        case SWITCH_VOLUME:
            switch (event.volumeMode) {
                case kVolumeNormal:
                    return {304, 307};
                case kVolumeVibrate:
                    return {305, 308};
                case kVolumeSilent:
                    return {306, 309};
                default:
                    return {};
            }
        default:
            return {};
    }
}

ActionPictures actionPictures(const ORVItem& event, int screenClass) {
    ActionPictures pictures = actionPictures(event);
    // An action without pictures keeps 0, so that "none" is not shifted to 100 or 200.
    if (pictures.normal == 0) return pictures;
    // For example, SEND_SMS in class 2 gives {514, 515}.
    const int offset = 100 * screenClass;
    return {pictures.normal + offset, pictures.selected + offset};
}

StateMark stateMark(const ORVItem& event, ce::FileTime now) {
    // Disabled wins over outdated, and outdated wins over a pending skip, so only one mark ever
    // shows.
    if (event.enabled == 0) return StateMark::kDisabled;
    if (isOutdated(event, now)) return StateMark::kOutdated;
    if (event.skipNext != 0) return StateMark::kSkipNext;
    return StateMark::kNone;
}

int stateMarkPicture(StateMark mark, int screenClass) {
    static constexpr int kPictures[3][3] = {{170, 175, 179}, {171, 176, 180}, {173, 178, 181}};
    // Class numbers outside 0..2 give no picture, which keeps the table index in range.
    if (mark == StateMark::kNone || screenClass < 0 || screenClass > 2) return 0;
    // Rows follow the enum order after kNone (disabled, outdated, skip next) and columns are the
    // class; kOutdated in class 1 gives 176.
    return kPictures[static_cast<int>(mark) - 1][screenClass];
}

int actionPictureSize(int screenClass) {
    return screenClass >= 2 ? 56 : screenClass == 1 ? 40 : 28;
}

MarkSize stateMarkSize(int screenClass) {
    return screenClass >= 2   ? MarkSize{24, 22}
           : screenClass == 1 ? MarkSize{16, 16}
                              : MarkSize{12, 12};
}

RowText rowText(const ORVItem& event, ce::FileTime now) {
    const bool outdated = isOutdated(event, now);
    RowText text;
    text.bold = event.enabled != 0 && !outdated;
    // A skip on a once or next-24-hours event passes its only occurrence, so the row is greyed
    // even though it stays bold.
    const bool passingSkip = event.skipNext != 0 && (event.occurrenceType == kOnce ||
                                                     event.occurrenceType == kNext24Hours);
    text.grey = event.enabled == 0 || outdated || passingSkip;
    return text;
}

}  // namespace orlavo::editor
