#include "cli/record_json.h"

#include <cstdio>
#include <type_traits>

#include "core/record_fields.h"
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
    // The identifier leads, for people who read the dump; the rest follow in the record's order.
    json["uid"] = record.uid;
    for (const ScheduleField& field : kScheduleFields) {
        if (field.name == "uid") continue;
        visitField(field, record, [&](const auto& value) {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, ce::FileTime>) {
                json[std::string(field.name)] = timeJson(value);
            } else {
                json[std::string(field.name)] = value;
            }
        });
    }
    for (const ActionNumberField& field : kActionNumberFields) {
        json[std::string(field.name)] = record.*field.member;
    }
    for (const ActionTextField& field : kActionTextFields) {
        json[std::string(field.name)] = stringJson(record.*field.member);
    }
    return json;
}

void printJson(const Json& document) {
    const std::string text = document.dump(2) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void JsonArrayPrinter::add(const Json& element) {
    // An element inside the array is the element's own document indented one level further.
    std::string text = any_ ? ",\n  " : "[\n  ";
    const std::string own = element.dump(2);
    text.reserve(text.size() + own.size() + own.size() / 8);
    for (const char c : own) {
        text += c;
        if (c == '\n') text += "  ";
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    any_ = true;
}

void JsonArrayPrinter::finish() {
    std::fputs(any_ ? "\n]\n" : "[]\n", stdout);
}

}  // namespace orlavo::cli
