#include "cli/record_json.h"

#include <cstdio>

#include "platform/base/text.h"

namespace orlavo::cli {

Json timeJson(ce::FileTime time) {
    return time == ce::kNoTime ? Json(nullptr) : Json(time);
}

Json stringJson(const std::optional<std::u16string>& text) {
    // toUtf8 replaces what UTF-16 cannot hold, so the dump never meets invalid text.
    return text ? Json(ce::toUtf8(*text)) : Json(nullptr);
}

Json recordJson(const ORVItem& record) {
    Json json = Json::object();
    json["uid"] = record.uid;
    json["occurrenceType"] = record.occurrenceType;
    json["eventTime"] = timeJson(record.eventTime);
    json["weekDays"] = record.weekDays;
    json["enabled"] = record.enabled;
    json["skipNext"] = record.skipNext;
    json["snoozeTime"] = timeJson(record.snoozeTime);
    json["snoozeSpare"] = record.snoozeSpare;
    json["snoozeCount"] = record.snoozeCount;
    json["months"] = record.months;
    json["monthlyType"] = record.monthlyType;
    json["monthlyDay"] = record.monthlyDay;
    json["weekOrdinal"] = record.weekOrdinal;
    json["weekDay"] = record.weekDay;
    json["repeatWeeks"] = record.repeatWeeks;
    json["repeatDays"] = record.repeatDays;
    json["startDate"] = timeJson(record.startDate);
    json["actionType"] = record.actionType;
    json["actionParam"] = record.actionParam;
    json["cfReason"] = record.cfReason;
    json["cfNoReplyDelay"] = record.cfNoReplyDelay;
    json["smsConfirm"] = record.smsConfirm;
    json["volumeLevels"] = record.volumeLevels;
    json["volumeMode"] = record.volumeMode;
    json["program"] = stringJson(record.program);
    json["parameters"] = stringJson(record.parameters);
    json["phone"] = stringJson(record.phone);
    json["smsText"] = stringJson(record.smsText);
    return json;
}

void printJson(const Json& document) {
    const std::string text = document.dump(2) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace orlavo::cli
