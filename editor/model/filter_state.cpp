/*
 * Ties each of the filter dialog's nine boxes to the view flag it edits through a member pointer,
 * so the constructor and applied() are the same loop run in opposite directions.
 */
#include "editor/model/filter_state.h"

namespace orlavo::editor {

using View = ORVList::View;

const std::array<FilterBox, 9> kFilterBoxes = {{
    {1023, u"DLG_FILTER_SENDSMS", SEND_SMS, &View::showSms},
    {1024, u"DLG_FILTER_CALLFORWARD", CALL_FORWARD, &View::showCallForward},
    {1025, u"DLG_FILTER_SVOLUME", SWITCH_VOLUME, &View::showVolume},
    {1026, u"DLG_FILTER_SFM", FLIGHT_MODE, &View::showFlightMode},
    {1027, u"DLG_FILTER_SBT", SWITCH_BT, &View::showBluetooth},
    {1028, u"DLG_FILTER_SWIFI", SWITCH_WIFI, &View::showWifi},
    {1029, u"DLG_FILTER_GPRSOFF", GPRS_OFF, &View::showGprsOff},
    {1030, u"DLG_FILTER_RUNPROGRAM", RUN_PROGRAM, &View::showRunProgram},
    {1031, u"DLG_FILTER_RESTART", RESTART, &View::showRestart},
}};

FilterState::FilterState(const View& view) {
    for (std::size_t i = 0; i < kFilterBoxes.size(); ++i) checked_[i] = view.*kFilterBoxes[i].flag;
}

View FilterState::applied(View view) const {
    // Only the nine table flags are written; sortKey, ascending and the other show flags pass
    // through unchanged from the copy taken by value.
    for (std::size_t i = 0; i < kFilterBoxes.size(); ++i) view.*kFilterBoxes[i].flag = checked_[i];
    return view;
}

}  // namespace orlavo::editor
