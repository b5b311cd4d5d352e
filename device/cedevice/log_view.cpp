#include "device/cedevice/log_view.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/store/clock.h"

namespace orlavo::device {

namespace {

// The fields each kind shows first, in this order; the rest follow as stored.
struct KindOrder {
    std::string_view kind;
    std::array<std::string_view, 4> first;
};
constexpr KindOrder kFirstFields[] = {
    {"event", {"uid", "outcome", "due", "error"}},
    {"program", {"path", "arguments"}},
    {"notification", {"application", "due"}},
    {"sms", {"to", "text"}},
    {"call-forwarding", {"action", "reason", "number"}},
    {"radio", {"on"}},
    {"wifi", {"on"}},
};

// Kinds that record the phone's interfaces below what an event did: --verbose only.
constexpr std::string_view kInternalKinds[] = {"wireless"};
// Fields that hold a device time.
constexpr std::string_view kTimeFields[] = {"due"};

template <std::size_t N>
bool contains(const std::string_view (&names)[N], std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Fields that carry internals of an entry whose other fields say what happened.
constexpr std::string_view kInternalFields[] = {"via", "category", "equipmentState", "register",
                                                "state",
                                                // The message store's record of a sent SMS.
                                                "deliveryReport", "messageClass", "messageFlags",
                                                "msgStatus", "recipients", "store", "unicode"};

bool isInternalField(std::string_view kind, std::string_view key) {
    // A notification's arguments are the trigger's internals; a program's are what it was given.
    return contains(kInternalFields, key) || (kind == "notification" && key == "arguments");
}
std::string valueText(std::string_view key, const nlohmann::json& value) {
    if (value.is_null()) return "none";
    if (value.is_number_unsigned() && contains(kTimeFields, key)) {
        return ce::formatDeviceTime(value.get<ce::FileTime>());
    }
    if (!value.is_string())
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string text = value.get<std::string>();
    // A stored line break or terminal control must not break the line or recolour it.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    if (text.empty() || text.find(' ') != std::string::npos) return '"' + text + '"';
    return text;
}

bool isAboutEvent(const ce::LogEntry& entry, std::uint32_t uid) {
    const auto found = entry.fields.find("uid");
    return found != entry.fields.end() && found->is_number_unsigned() &&
           found->get<std::uint64_t>() == uid;
}

}  // namespace

std::vector<ce::LogEntry> filterLog(const std::vector<ce::LogEntry>& entries,
                                    const LogFilter& filter) {
    std::vector<ce::LogEntry> kept;
    for (const ce::LogEntry& entry : entries) {
        if (filter.since && entry.time < *filter.since) continue;
        if (!filter.kinds.empty()) {
            if (std::find(filter.kinds.begin(), filter.kinds.end(), entry.kind) ==
                filter.kinds.end()) {
                continue;
            }
        } else if (!filter.verbose && contains(kInternalKinds, entry.kind)) {
            continue;
        }
        if (filter.uid && !isAboutEvent(entry, *filter.uid)) continue;
        kept.push_back(entry);
    }
    if (filter.last && kept.size() > *filter.last) {
        kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(*filter.last));
    }
    return kept;
}

std::string readableLogLine(const ce::LogEntry& entry, bool verbose) {
    std::string line = ce::formatDeviceTime(entry.time) + "  " + entry.kind;
    // Kinds are short words: a column of them keeps the fields in line.
    if (entry.kind.size() < 15) line.append(15 - entry.kind.size(), ' ');
    std::vector<std::string_view> order;
    for (const KindOrder& kind : kFirstFields) {
        if (kind.kind != entry.kind) continue;
        for (const std::string_view field : kind.first) {
            if (!field.empty() && entry.fields.contains(field)) order.push_back(field);
        }
    }
    for (const auto& [key, value] : entry.fields.items()) {
        if (std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
    }
    bool first = true;
    for (const std::string_view key : order) {
        if (!verbose && isInternalField(entry.kind, key)) continue;
        // An event that went well has no error to tell.
        const auto& value = entry.fields.at(std::string(key));
        if (!verbose && key == "error" && value.is_null()) continue;
        if (!first) line += ' ';
        first = false;
        line += std::string(key) + '=' + valueText(key, value);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

}  // namespace orlavo::device
