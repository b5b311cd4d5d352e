/*
 * Routes validation failures between the editor's two pages through three fields that persist
 * across calls. `validate` records what went wrong, and `activateActionPage` consumes those flags
 * when the action page comes to the front. `assignEditedFields` then copies an accepted edit field
 * by field into the caller's record.
 */
#include "editor/model/sheet_state.h"

namespace orlavo::editor {

std::optional<ValidationFailure> SheetState::validate(
    const ScheduleForm* schedule, const ActionForm& action,
    const std::function<bool(std::u16string_view)>& isFile, bool forDone) {
    if (schedule) {
        if (const auto key = schedule->checkDays()) {
            // Returns before the action checks run, so an action failure is never reported
            // together with a schedule failure.
            pendingSchedulePage = true;
            return ValidationFailure{*key, 0, {}};
        }
    }
    auto failure = action.validate(isFile);
    if (failure) {
        // The target is recorded on every action failure. The focus request is raised only for
        // Done, and not while the schedule page still has to come forward.
        focusTarget = failure->focusControl;
        if (forDone && !pendingSchedulePage) {
            pendingFocus = true;
        }
    }
    return failure;
}

SheetState::Activation SheetState::activateActionPage() {
    Activation activation;
    if (pendingSchedulePage) {
        pendingSchedulePage = false;
        activation.showSchedulePage = true;
        // `pendingFocus` stays set here, so the focus is applied the next time the action page is
        // activated.
        return activation;
    }
    if (pendingFocus) {
        pendingFocus = false;
        activation.focusControl = focusTarget;
    }
    return activation;
}

void assignEditedFields(const ORVItem& edited, ORVItem& target, bool scheduleShown) {
    target.actionType = edited.actionType;
    target.actionParam = edited.actionParam;
    target.cfReason = edited.cfReason;
    target.cfNoReplyDelay = edited.cfNoReplyDelay;
    target.smsConfirm = edited.smsConfirm;
    target.volumeLevels = edited.volumeLevels;
    target.volumeMode = edited.volumeMode;
    target.program = edited.program;
    target.parameters = edited.parameters;
    target.phone = edited.phone;
    target.smsText = edited.smsText;
    target.enabled = edited.enabled;
    // Fields not listed here, such as the skip, snooze and identity fields, keep the target's
    // values.
    if (!scheduleShown) {
        return;
    }
    target.occurrenceType = edited.occurrenceType;
    target.eventTime = edited.eventTime;
    target.weekDays = edited.weekDays;
    target.startDate = edited.startDate;
    target.repeatDays = edited.repeatDays;
    target.repeatWeeks = edited.repeatWeeks;
    target.months = edited.months;
    target.monthlyType = edited.monthlyType;
    target.monthlyDay = edited.monthlyDay;
    target.weekOrdinal = edited.weekOrdinal;
    target.weekDay = edited.weekDay;
}

}  // namespace orlavo::editor
