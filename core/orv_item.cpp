#include "core/orv_item.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/store_read.h"

namespace orlavo {

namespace {

// A string goes to the file as a C string would: up to its first zero character.
std::u16string_view storedText(const std::optional<std::u16string>& text) {
    if (!text) return {};
    const std::u16string_view view(*text);
    return view.substr(0, std::min(view.size(), view.find(u'\0')));
}

// Width of the fixed fields that follow `actionType` for a code.
std::uint32_t fixedFieldsSize(std::uint16_t actionType, std::uint16_t cfReason) {
    switch (actionType) {
        case CALL_FORWARD:
            return cfReason == kForwardNoReply ? 6 : 4;
        case SEND_SMS:
            return 2;
        case FLIGHT_MODE:
        case SWITCH_BT:
        case SWITCH_WIFI:
            return 2;
        case SWITCH_VOLUME:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

namespace {

// The texts an action writes, each up to its first zero character, worked out once per write:
// the length field needs them before the texts themselves are written.
struct ActionTexts {
    std::u16string_view first;
    std::u16string_view second;
};

ActionTexts actionTexts(const ORVItem& item) {
    switch (item.actionType) {
        case CALL_FORWARD:
            return {storedText(item.phone), {}};
        case SEND_SMS:
            return {storedText(item.phone), storedText(item.smsText)};
        case RUN_PROGRAM:
            return {storedText(item.program), storedText(item.parameters)};
        default:
            return {};
    }
}

std::uint32_t actionLengthOf(const ORVItem& item, const ActionTexts& texts) {
    const std::uint32_t base = 2 + fixedFieldsSize(item.actionType, item.cfReason);
    const auto chars = [](std::u16string_view text) {
        return static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), 0xFFFFFF));
    };
    switch (item.actionType) {
        case CALL_FORWARD:
            return base + 2 * (chars(texts.first) + 1);
        case SEND_SMS:
        case RUN_PROGRAM:
            return base + 2 * (chars(texts.first) + chars(texts.second) + 2);
        default:
            return base;
    }
}

}  // namespace

std::uint32_t ORVItem::actionLength() const {
    return actionLengthOf(*this, actionTexts(*this));
}

bool ORVItem::write(ByteWriter& out) const {
    const ActionTexts texts = actionTexts(*this);
    const std::uint32_t length = actionLengthOf(*this, texts);
    if (length > 0xFFFF) return false;
    if (!writeSchedule(out) || !out.writeLe(static_cast<std::uint16_t>(length)) ||
        !out.writeLe(actionType)) {
        return false;
    }
    switch (actionType) {
        case CALL_FORWARD:
            return out.writeLe(actionParam) && out.writeLe(cfReason) &&
                   (cfReason != kForwardNoReply || out.writeLe(cfNoReplyDelay)) &&
                   out.writeStringZ(texts.first);
        case SEND_SMS:
            return out.writeLe(smsConfirm) && out.writeStringZ(texts.first) &&
                   out.writeStringZ(texts.second);
        case FLIGHT_MODE:
        case SWITCH_BT:
        case SWITCH_WIFI:
            return out.writeLe(actionParam);
        case RUN_PROGRAM:
            return out.writeStringZ(texts.first) && out.writeStringZ(texts.second);
        case SWITCH_VOLUME:
            return out.writeLe(volumeMode) && out.writeLe(volumeLevels);
        default:
            return true;
    }
}

ce::Status ORVItem::read(ByteReader& in, RecordLayout layout) {
    if (ce::Status schedule = readSchedule(in, layout); !schedule) return schedule;

    std::uint16_t length = 0;
    if (!in.readLe(length)) return recordCut("its action length");
    if (length < 2) {
        return recordDamaged("action length " + std::to_string(length) +
                             " is below the minimum of 2");
    }
    if (!in.readLe(actionType)) return recordCut("its action layer");

    // cfReason decides whether the delay follows, so the code's fields are read one at a time and
    // each is checked against what the length still covers.
    std::uint32_t left = length - 2u;
    bool lengthTooShort = false;
    const auto field = [&](std::uint16_t& value) {
        if (left < 2) {
            lengthTooShort = true;
            return false;
        }
        left -= 2;
        return in.readLe(value);
    };
    bool ok = true;
    switch (actionType) {
        case CALL_FORWARD:
            ok = field(actionParam) && field(cfReason) &&
                 (cfReason != kForwardNoReply || field(cfNoReplyDelay));
            if (ok) return readStrings(in, length, left);
            break;
        case SEND_SMS:
            ok = field(smsConfirm);
            if (ok) return readStrings(in, length, left);
            break;
        case RUN_PROGRAM:
            return readStrings(in, length, left);
        case FLIGHT_MODE:
        case SWITCH_BT:
        case SWITCH_WIFI:
            ok = field(actionParam);
            break;
        case SWITCH_VOLUME:
            ok = field(volumeMode) && field(volumeLevels);
            break;
        default:
            break;
    }
    if (lengthTooShort) {
        return recordDamaged("action length " + std::to_string(length) +
                             " is shorter than its fields");
    }
    if (!ok) return recordCut("its action layer");
    // Bytes beyond the code's fields (a longer length than this code needs) are passed over.
    if (!in.skip(left)) return recordCut("its action layer");
    return {};
}

// The strings share one buffer of actionLength / 2 characters, zero-filled beyond the bytes read,
// so every string ends inside it: the first at its terminator (which must lie inside the buffer),
// the second after it at its own terminator or at the buffer's end.
ce::Status ORVItem::readStrings(ByteReader& in, std::uint32_t actionLength,
                                std::uint32_t stringBytes) {
    const std::size_t capacity = actionLength / 2;
    std::vector<unsigned char> bytes(capacity * 2, 0);
    if (stringBytes > bytes.size()) {
        return recordDamaged("action length " + std::to_string(actionLength) +
                             " is shorter than its texts");
    }
    if (!in.readExact(bytes.data(), stringBytes)) return recordCut("its action texts");

    std::u16string buffer(capacity, u'\0');
    for (std::size_t i = 0; i < capacity; ++i) {
        buffer[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    const std::size_t firstLength = buffer.find(u'\0');
    if (firstLength == std::u16string::npos) {
        return recordDamaged("its first text has no terminator within action length " +
                             std::to_string(actionLength));
    }
    std::u16string first = buffer.substr(0, firstLength);

    std::optional<std::u16string>* firstField = &phone;
    std::optional<std::u16string>* secondField = nullptr;
    std::u16string second;
    if (actionType != CALL_FORWARD) {
        const std::size_t secondStart = firstLength + 1;
        if (secondStart < capacity) {
            const std::size_t end = buffer.find(u'\0', secondStart);
            second = buffer.substr(secondStart,
                                   (end == std::u16string::npos ? capacity : end) - secondStart);
        }
        firstField = actionType == SEND_SMS ? &phone : &program;
        secondField = actionType == SEND_SMS ? &smsText : &parameters;
    }
    *firstField = std::move(first);
    if (secondField != nullptr) *secondField = std::move(second);

    // Written back, every string takes its terminator and an odd last byte a whole character, so
    // strings that run to the end of a record near the largest length no longer fit its 16-bit
    // length. Their last characters go: one damaged record must not make the store unsavable.
    while (ORVItem::actionLength() > 0xFFFF) {
        auto& last =
            secondField != nullptr && !(*secondField)->empty() ? **secondField : **firstField;
        last.pop_back();
    }
    return {};
}

std::unique_ptr<StorageItem> ORVItem::clone() const {
    return std::make_unique<ORVItem>(*this);
}

}  // namespace orlavo
