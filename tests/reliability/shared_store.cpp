/*
 * Builds the fixed record sets that the reliability tests and their child processes construct
 * independently, and checks a store read back against them. The shared store holds kRunners runner
 * events followed by kSavers × kSaverSlots saver records of generation 0. checkSharedStore looks
 * each record up by uid, rebuilds the expected record and compares serialized bytes, so any byte
 * difference counts. A saver's generation is read from the text of its slot 0 record and then
 * required of both slots. The generation stores are checked on whole files: generationOfBytes
 * loads a list, reads the generation from its head record, and accepts the bytes only if
 * generationBytes of that generation reproduces them exactly.
 */
#include "shared_store.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "core/byte_io.h"
#include "platform/base/text.h"

namespace orlavo::reliability {

namespace {

ce::FileTime fixedTime(int year, int month, int day, int hour, int minute) {
    // When makeFileTime yields no value, this falls back to tick 0, so no caller has to handle a
    // failed date.
    return ce::makeFileTime(year, month, day, hour, minute).value_or(0);
}

std::u16string utf16(const std::string& text) {
    return ce::toUtf16(text);
}

// "saver S slot K generation G " padded with dots to a length that moves with G.
std::u16string saverText(int saver, int slot, std::uint32_t generation) {
    std::u16string text = utf16("saver " + std::to_string(saver) + " slot " + std::to_string(slot) +
                                " generation " + std::to_string(generation) + " ");
    // Consecutive generations add 7 dots modulo 53. For example, slot 1 gets 3, 10 and 17 dots for
    // generations 0, 1 and 2. A slot's length repeats only after 53 generations, since 7 and 53
    // share no factor.
    const std::size_t padding = (generation * 7 + static_cast<std::uint32_t>(slot) * 3) % 53;
    text.append(padding, u'.');
    return text;
}

// Serializes through the item's own write. A failed write returns an empty vector rather than
// partial bytes.
std::vector<std::uint8_t> bytesOf(const StorageItem& record) {
    MemoryWriter out;
    if (!record.write(out)) return {};
    return out.take();
}

// The decimal number after `key` in the text; nullopt when there is none.
std::optional<std::uint32_t> numberAfter(std::u16string_view text, std::u16string_view key) {
    const auto at = text.find(key);
    if (at == std::u16string_view::npos) return std::nullopt;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    // At most 10 digits are read, enough for any uint32. The 64-bit accumulator cannot overflow on
    // 10 digits, so the range check below can reject values above 0xFFFFFFFF. For example,
    // "generation 42 " yields 42, and "generation x" yields nullopt because no digit was read.
    for (std::size_t i = at + key.size(); i < text.size() && digits < 10; ++i, ++digits) {
        if (text[i] < u'0' || text[i] > u'9') break;
        value = value * 10 + static_cast<std::uint64_t>(text[i] - u'0');
    }
    if (digits == 0 || value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::string uidText(std::uint32_t uid) {
    return "uid " + std::to_string(uid);
}

}  // namespace

std::uint32_t runnerUid(int runner) {
    // Runners 0..3 get uids 101..104, below the saver range that starts at 201.
    return 101 + static_cast<std::uint32_t>(runner);
}

std::uint32_t saverUid(int saver, int slot) {
    // Saver s, slot k gets 201 + 10·s + k; for example, saver 2 slot 1 is 222. Uids stay distinct
    // while slots stay below 10.
    return 201 + 10 * static_cast<std::uint32_t>(saver) + static_cast<std::uint32_t>(slot);
}

ORVItem runnerEvent(int runner) {
    ORVItem event;
    event.uid = runnerUid(runner);
    event.enabled = 1;
    event.startDate = fixedTime(2024, 3, 1, 0, 0);
    // runner % 4 picks one of four occurrence/action combinations: once with a program run, weekly
    // with a call forward, monthly with an SMS, and every N days with Wi-Fi. With kRunners = 4,
    // each appears exactly once.
    switch (runner % 4) {
        case 0:
            event.occurrenceType = kOnce;
            // The minute equals the runner number, so runners falling into this case get distinct
            // times.
            event.eventTime = fixedTime(2100, 1, 1, 9, runner);
            event.actionType = RUN_PROGRAM;
            event.program = u"\\Windows\\none.exe";
            event.parameters = utf16("runner " + std::to_string(runner));
            break;
        case 1:
            event.occurrenceType = kWeekly;
            event.eventTime = fixedTime(2024, 3, 1, 7, 30);
            event.weekDays = 0x15;
            event.repeatWeeks = 2;
            event.actionType = CALL_FORWARD;
            event.actionParam = 1;
            event.cfReason = kForwardNoReply;
            event.phone = u"+4930123456";
            break;
        case 2:
            event.occurrenceType = kMonthly;
            event.eventTime = fixedTime(2024, 3, 1, 18, 5);
            event.monthlyType = kByWeekday;
            event.weekOrdinal = 4;
            event.weekDay = 16;
            event.actionType = SEND_SMS;
            event.phone = u"\"Ann\" <+4917099>;+4917012345;";
            event.smsText = u"monthly";
            break;
        default:
            event.occurrenceType = kEveryNDays;
            event.eventTime = fixedTime(2024, 3, 1, 23, 59);
            event.repeatDays = 3;
            event.actionType = SWITCH_WIFI;
            event.actionParam = 1;
            break;
    }
    return event;
}

ORVItem saverRecord(int saver, int slot, std::uint32_t generation) {
    ORVItem record;
    record.uid = saverUid(saver, slot);
    // Saver records are disabled SMS events whose time is hour 6 + saver, minute slot; for
    // example, saver 1 slot 1 is 07:01. Only the text depends on the generation.
    record.enabled = 0;
    record.occurrenceType = kNext24Hours;
    record.eventTime = fixedTime(2024, 3, 1, 6 + saver, slot);
    record.startDate = record.eventTime;
    record.actionType = SEND_SMS;
    // The phone text carries the uid, so each saver record's phone differs.
    record.phone = utf16("+49170" + std::to_string(record.uid));
    record.smsText = saverText(saver, slot, generation);
    return record;
}

std::vector<ORVItem> sharedStore() {
    std::vector<ORVItem> records;
    // Runners come first, then savers in saver-major order. checkSharedStore finds records by uid,
    // so it does not depend on this order.
    for (int runner = 0; runner < kRunners; ++runner) records.push_back(runnerEvent(runner));
    for (int saver = 0; saver < kSavers; ++saver) {
        for (int slot = 0; slot < kSaverSlots; ++slot)
            records.push_back(saverRecord(saver, slot, 0));
    }
    return records;
}

std::optional<std::uint32_t> saverGeneration(const std::vector<ORVItem>& records, int saver) {
    for (const ORVItem& record : records) {
        // Only slot 0 decides the generation, and checkSharedStore then requires slot 1 to match
        // it. A matching record without smsText is passed over and the search continues.
        if (record.uid == saverUid(saver, 0) && record.smsText) {
            // Returns at once with whatever numberAfter finds. A slot 0 text without digits after
            // " generation " gives nullopt, not a later record's answer.
            return numberAfter(*record.smsText, u" generation ");
        }
    }
    return std::nullopt;
}

std::optional<std::string> checkSharedStore(const std::vector<ORVItem>& records) {
    // The count is checked first. With exactly kSharedStoreRecords records and no uid repeated,
    // any missing expected uid means an unexpected one took its place.
    if (records.size() != kSharedStoreRecords) {
        return "the store holds " + std::to_string(records.size()) + " records, not " +
               std::to_string(kSharedStoreRecords);
    }
    std::map<std::uint32_t, const ORVItem*> byUid;
    for (const ORVItem& record : records) {
        // emplace keeps the first record and reports false for a repeated uid.
        if (!byUid.emplace(record.uid, &record).second) return uidText(record.uid) + " twice";
    }
    for (int runner = 0; runner < kRunners; ++runner) {
        const auto found = byUid.find(runnerUid(runner));
        if (found == byUid.end()) return uidText(runnerUid(runner)) + " is missing";
        // Everything but the run state is the runner's event as the store began with it.
        ORVItem expected = runnerEvent(runner);
        // Copies the four run-state fields from the stored record. The runner's own write-back is
        // then accepted, while any other field difference still shows as damage.
        expected.skipNext = found->second->skipNext;
        expected.snoozeTime = found->second->snoozeTime;
        expected.snoozeSpare = found->second->snoozeSpare;
        expected.snoozeCount = found->second->snoozeCount;
        // Compares through serialized bytes, so every field the record writes counts.
        if (bytesOf(expected) != bytesOf(*found->second)) {
            return uidText(runnerUid(runner)) + " is damaged";
        }
    }
    for (int saver = 0; saver < kSavers; ++saver) {
        // The generation is read once, before the slot loop, so both slots are compared against
        // one value. A store mixing two saves fails on whichever slot differs.
        const auto generation = saverGeneration(records, saver);
        if (!generation) return "saver " + std::to_string(saver) + " has no readable generation";
        for (int slot = 0; slot < kSaverSlots; ++slot) {
            const auto found = byUid.find(saverUid(saver, slot));
            if (found == byUid.end()) return uidText(saverUid(saver, slot)) + " is missing";
            // Rebuilds the record of that generation. Because the padding length moves with the
            // generation, a text from another save differs in length as well as in its digits.
            if (bytesOf(saverRecord(saver, slot, *generation)) != bytesOf(*found->second)) {
                return uidText(saverUid(saver, slot)) + " is not of generation " +
                       std::to_string(*generation) + " like its saver's other record";
            }
        }
    }
    return std::nullopt;
}

std::vector<ORVItem> recordsOf(const ORVList& list) {
    std::vector<ORVItem> records;
    // Copies each record in the list's iteration order.
    for (const ORVItem& record : list) records.push_back(record);
    return records;
}

std::optional<std::vector<ORVItem>> recordsOf(const std::vector<EngineItem>& engineItems) {
    std::vector<ORVItem> records;
    for (const EngineItem& item : engineItems) {
        // Each engine item is written and then read back as an ORVItem, so its action data is
        // parsed as a full record. An empty serialization or a failed read rejects the whole set.
        const std::vector<std::uint8_t> bytes = bytesOf(item);
        MemoryReader in(bytes);
        ORVItem record;
        if (bytes.empty() || !record.read(in)) return std::nullopt;
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<ORVItem> generationStore(std::uint32_t generation) {
    constexpr std::uint32_t kRecords = 5;
    std::vector<ORVItem> records;
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        // Rotated by the generation: every record moves on every save.
        const std::uint32_t uid = 1 + (i + generation) % kRecords;
        ORVItem record;
        record.uid = uid;
        record.occurrenceType = uid % 2 == 0 ? kWeekly : kOnce;
        // Adds one minute per generation plus one tick per uid. For example, generation 2, uid 3
        // is 08:02 plus 3 ticks.
        record.eventTime = fixedTime(2030, 1, 1, 8, 0) + generation * ce::kTicksPerMinute + uid;
        record.startDate = fixedTime(2029, 12, 30, 0, 0);
        // The generation is also kept in a numeric field, so the bytes change with it even outside
        // the text.
        record.snoozeCount = generation;
        record.actionType = SEND_SMS;
        record.phone = utf16("+49" + std::to_string(uid));
        std::u16string text = utf16("generation " + std::to_string(generation) + " record " +
                                    std::to_string(uid) + " ");
        // Appends (13·g + 5·uid) % 97 tildes; for example, generation 1, record 2 gets 23.
        text.append((generation * 13 + uid * 5) % 97, u'~');
        record.smsText = std::move(text);
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<std::uint8_t> generationBytes(std::uint32_t generation) {
    ORVList list;
    fillList(list, generationStore(generation));
    // A failed serialize yields an empty vector instead of propagating the missing value.
    return list.serialize().value_or(std::vector<std::uint8_t>{});
}

std::optional<std::uint32_t> generationOfBytes(const std::vector<std::uint8_t>& bytes) {
    MemoryReader in(bytes);
    ORVList list;
    if (!list.load(in)) return std::nullopt;
    const auto generation = generationOfList(list);
    // Reading the number alone is not enough: the bytes must equal a fresh save of that
    // generation. A cut or mixed file that still loads and names a generation is therefore
    // rejected.
    if (!generation || generationBytes(*generation) != bytes) return std::nullopt;
    return generation;
}

std::optional<std::uint32_t> generationOfList(const ORVList& list) {
    // Only the head record's text is read, and an empty list or a head without smsText gives
    // nullopt. numberAfter takes the first "generation " in the text, which generationStore places
    // at its start.
    if (list.empty() || !list.head()->smsText) return std::nullopt;
    return numberAfter(*list.head()->smsText, u"generation ");
}

void fillList(ORVList& list, const std::vector<ORVItem>& records) {
    // A list of test records always has free identifiers; a refusal is a broken list.
    for (const ORVItem& record : records) {
        // A refused append aborts the process instead of leaving a short list behind.
        if (list.append(std::make_unique<ORVItem>(record)) == nullptr) std::abort();
    }
}

}  // namespace orlavo::reliability
