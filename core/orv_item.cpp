#include "core/orv_item.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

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

// The UTF-16LE characters of an action's texts as read, followed by as many zero bytes as the
// action's length leaves (never stored).
struct StringBytes {
    const unsigned char* bytes;
    std::size_t size;

    char16_t at(std::size_t index) const {
        const std::size_t low = 2 * index;
        const unsigned lo = low < size ? bytes[low] : 0u;
        const unsigned hi = low + 1 < size ? bytes[low + 1] : 0u;
        return static_cast<char16_t>(lo | (hi << 8));
    }

    // The index of the first zero character in [from, end), or end.
    std::size_t find(std::size_t from, std::size_t end) const {
        for (std::size_t i = from; i < end; ++i) {
            if (at(i) == 0) return i;
        }
        return end;
    }

    std::u16string string(std::size_t from, std::size_t length) const {
        std::u16string text(length, u'\0');
        // The characters wholly among the bytes read, at once where the byte order allows.
        std::size_t whole = 0;
        if constexpr (std::endian::native == std::endian::little) {
            const std::size_t stored = size / 2;
            whole = from < stored ? std::min(length, stored - from) : 0;
            if (whole > 0) std::memcpy(text.data(), bytes + 2 * from, 2 * whole);
        }
        for (std::size_t i = whole; i < length; ++i) text[i] = at(from + i);
        return text;
    }
};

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
// the second after it at its own terminator or at the buffer's end. The buffer is not made: each
// string is built once, straight from the bytes as the reader holds them.
ce::Status ORVItem::readStrings(ByteReader& in, const ActionCodeInfo& info,
                                std::uint32_t actionLength, std::uint32_t stringBytes) {
    const std::size_t capacity = actionLength / 2;
    if (stringBytes > capacity * 2) {
        return recordDamaged("action length " + std::to_string(actionLength) +
                             " is shorter than its texts");
    }
    // No bytes at all (texts that are only the zero fill) need no reading.
    const unsigned char* bytes = stringBytes == 0 ? nullptr : in.readSpan(stringBytes);
    if (stringBytes != 0 && bytes == nullptr) return recordCut("its action texts");
    const StringBytes text{bytes, stringBytes};

    const std::size_t firstLength = text.find(0, capacity);
    if (firstLength == capacity) {
        return recordDamaged("its first text has no terminator within action length " +
                             std::to_string(actionLength));
    }
    std::u16string first = text.string(0, firstLength);

    // The first string of the code, and the second one right after its terminator.
    std::optional<std::u16string>* firstField = &(this->*info.texts[0]);
    std::optional<std::u16string>* secondField = nullptr;
    std::u16string second;
    if (info.texts.size() > 1) {
        const std::size_t secondStart = firstLength + 1;
        if (secondStart < capacity) {
            second = text.string(secondStart, text.find(secondStart, capacity) - secondStart);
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
