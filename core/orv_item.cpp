#include "core/orv_item.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/action_table.h"
#include "core/store_read.h"

namespace orlavo {

namespace {

// A string goes to the file as a C string would: up to its first zero character.
std::u16string_view storedText(const std::optional<std::u16string>& text) {
    if (!text) return {};
    const std::u16string_view view(*text);
    return view.substr(0, std::min(view.size(), view.find(u'\0')));
}

// The texts an action writes, each up to its first zero character, worked out once per write:
// the length field needs them before the texts themselves are written.
struct ActionTexts {
    std::array<std::u16string_view, 2> texts;
    std::size_t count = 0;
};

ActionTexts actionTexts(const ORVItem& item, const ActionCodeInfo& info) {
    ActionTexts stored;
    for (const StoredText text : info.texts) stored.texts[stored.count++] = storedText(item.*text);
    return stored;
}

std::uint32_t actionLengthOf(const ORVItem& item, const ActionCodeInfo& info,
                             const ActionTexts& texts) {
    std::uint32_t length = 2;  // the code
    for (const StoredNumber& number : info.numbers) {
        if (isStored(number, item)) length += 2;
    }
    for (std::size_t i = 0; i < texts.count; ++i) {
        const auto chars =
            static_cast<std::uint32_t>(std::min<std::size_t>(texts.texts[i].size(), 0xFFFFFF));
        length += 2 * (chars + 1);
    }
    return length;
}

}  // namespace

std::uint32_t ORVItem::actionLength() const {
    const ActionCodeInfo& info = actionCodeInfo(actionType);
    return actionLengthOf(*this, info, actionTexts(*this, info));
}

bool ORVItem::write(ByteWriter& out) const {
    const ActionCodeInfo& info = actionCodeInfo(actionType);
    const ActionTexts texts = actionTexts(*this, info);
    const std::uint32_t length = actionLengthOf(*this, info, texts);
    if (length > 0xFFFF) return false;
    if (!writeSchedule(out) || !out.writeLe(static_cast<std::uint16_t>(length)) ||
        !out.writeLe(actionType)) {
        return false;
    }
    for (const StoredNumber& number : info.numbers) {
        if (isStored(number, *this) && !out.writeLe(this->*number.member)) return false;
    }
    for (std::size_t i = 0; i < texts.count; ++i) {
        if (!out.writeStringZ(texts.texts[i])) return false;
    }
    return true;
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
    const ActionCodeInfo& info = actionCodeInfo(actionType);
    std::uint32_t left = length - 2u;
    for (const StoredNumber& number : info.numbers) {
        if (!isStored(number, *this)) continue;
        if (left < 2) {
            return recordDamaged("action length " + std::to_string(length) +
                                 " is shorter than its fields");
        }
        left -= 2;
        if (!in.readLe(this->*number.member)) return recordCut("its action layer");
    }
    if (!info.texts.empty()) return readStrings(in, info, length, left);
    // Bytes beyond the code's fields (a longer length than this code needs) are passed over.
    if (!in.skip(left)) return recordCut("its action layer");
    return {};
}

// The strings share one buffer of actionLength / 2 characters, zero-filled beyond the bytes read,
// so every string ends inside it: the first at its terminator (which must lie inside the buffer),
// the second after it at its own terminator or at the buffer's end.
ce::Status ORVItem::readStrings(ByteReader& in, const ActionCodeInfo& info,
                                std::uint32_t actionLength, std::uint32_t stringBytes) {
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

    // The first string of the code, and the second one right after its terminator.
    std::optional<std::u16string>* firstField = &(this->*info.texts[0]);
    std::optional<std::u16string>* secondField = nullptr;
    std::u16string second;
    if (info.texts.size() > 1) {
        const std::size_t secondStart = firstLength + 1;
        if (secondStart < capacity) {
            const std::size_t end = buffer.find(u'\0', secondStart);
            second = buffer.substr(secondStart,
                                   (end == std::u16string::npos ? capacity : end) - secondStart);
        }
        secondField = &(this->*info.texts[1]);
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
