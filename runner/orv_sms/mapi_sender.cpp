#include "runner/orv_sms/mapi_sender.h"

#include <cstdio>

#include "core/settings.h"
#include "platform/phone/message_store.h"
#include "runner/orv_sms/recipients.h"

namespace orlavo::runner::sms {

namespace {

// True when hr failed, after telling the debug output where. The line comes through a macro:
// clang 14 with libstdc++ 12 (the fuzz build) has no std::source_location.
bool failedAt(std::int32_t hr, unsigned line) {
    if (!ce::mapiFailed(hr)) return false;
    std::fprintf(stderr, "CEMAPI: FAILED(%x) at %s:%u\n", static_cast<unsigned>(hr), "orv_sms",
                 line);
    return true;
}
#define MAPI_FAILED(hr) failedAt((hr), __LINE__)

const std::u16string* textOf(const ce::SPropValue& p) {
    return std::get_if<std::u16string>(&p.value);
}

// The entry identifier of the store named "SMS" (compared with case); nullopt when there is none.
std::optional<std::vector<std::uint8_t>> findSmsStore(ce::MapiSession& session) {
    std::unique_ptr<ce::MapiTable> table;
    if (MAPI_FAILED(session.getMsgStoresTable(ce::MAPI_UNICODE, table)) ||
        MAPI_FAILED(table->setColumns({ce::PR_DISPLAY_NAME, ce::PR_ENTRYID}))) {
        return std::nullopt;
    }
    for (;;) {
        std::vector<ce::SRow> rows;
        if (MAPI_FAILED(table->queryRows(1, rows)) || rows.empty()) return std::nullopt;
        const auto& row = rows.front();
        const auto* name = row.size() == 2 ? textOf(row[0]) : nullptr;
        const auto* entry =
            row.size() == 2 ? std::get_if<std::vector<std::uint8_t>>(&row[1].value) : nullptr;
        if (name != nullptr && entry != nullptr && *name == ce::kSmsStoreName) return *entry;
    }
}

// One recipient row per number of the list (numbers joined with ";" and cleaned again, split at
// ";" with empty entries skipped).
std::vector<ce::SRow> recipientRows(std::u16string_view list) {
    std::u16string joined;
    for (const auto& number : splitRecipients(list)) joined += number + u";";
    const std::u16string cleaned = stripNumberPunctuation(joined);
    std::vector<ce::SRow> rows;
    std::size_t start = 0;
    while (start < cleaned.size()) {
        std::size_t end = cleaned.find(u';', start);
        if (end == std::u16string::npos) end = cleaned.size();
        if (end > start) {
            rows.push_back(
                {ce::SPropValue::longValue(ce::PR_RECIPIENT_TYPE, ce::MAPI_TO),
                 ce::SPropValue::text(ce::PR_ADDRTYPE, u"SMS"),
                 ce::SPropValue::text(ce::PR_EMAIL_ADDRESS, cleaned.substr(start, end - start))});
        }
        start = end + 1;
    }
    return rows;
}

// Steps 3 to 8 on a logged-on session: store, drafts folder, message, recipients, properties,
// submit. The store and folder are released when the attempt ends, before the session logs off.
bool composeAndSubmit(ce::MapiSession& session, const ORVItem& event, std::uint32_t smsMethod) {
    const auto storeEntry = findSmsStore(session);
    if (!storeEntry) return false;
    std::unique_ptr<ce::MsgStore> store;
    if (MAPI_FAILED(
            session.openMsgStore(*storeEntry, ce::MAPI_BEST_ACCESS | ce::MDB_NO_DIALOG, store))) {
        return false;
    }
    std::vector<ce::SPropValue> storeProps;
    if (MAPI_FAILED(store->getProps({ce::PR_CE_IPM_DRAFTS_ENTRYID}, storeProps))) return false;
    const auto* drafts =
        storeProps.size() == 1 && storeProps[0].ulPropTag == ce::PR_CE_IPM_DRAFTS_ENTRYID
            ? std::get_if<std::vector<std::uint8_t>>(&storeProps[0].value)
            : nullptr;
    if (drafts == nullptr) return false;
    std::unique_ptr<ce::MapiFolder> folder;
    if (MAPI_FAILED(store->openEntry(*drafts, ce::MAPI_MODIFY, folder))) return false;
    std::unique_ptr<ce::MapiMessage> message;
    if (MAPI_FAILED(folder->createMessage(message))) return false;

    // A message without its recipients is not sent at all.
    if (MAPI_FAILED(message->modifyRecipients(ce::MODRECIP_ADD,
                                         recipientRows(event.phone.value_or(u""))))) {
        return false;
    }
    std::vector<ce::SPropValue> props;
    if (smsMethod == kSmsMethodStoreUnicode) {
        std::uint32_t named = 0;
        if (MAPI_FAILED(message->getIDsFromNames(ce::PS_MAPI, ce::kSmsUnicodeProperty, ce::MAPI_CREATE,
                                            named))) {
            return false;
        }
        props.push_back(
            ce::SPropValue::boolValue(ce::PROP_TAG(ce::PT_BOOLEAN, ce::PROP_ID(named)), true));
    }
    props.push_back(
        ce::SPropValue::text(ce::PR_MESSAGE_CLASS, std::u16string(ce::kSmsMessageClass)));
    props.push_back(
        ce::SPropValue::longValue(ce::PR_MESSAGE_FLAGS, ce::MSGFLAG_UNSENT | ce::MSGFLAG_FROMME));
    props.push_back(ce::SPropValue::longValue(ce::PR_MSG_STATUS, ce::MSGSTATUS_RECTYPE_SMS));
    if (event.smsConfirm != 0) {
        props.push_back(ce::SPropValue::boolValue(ce::PR_PROOF_OF_DELIVERY_REQUESTED, true));
    }
    if (event.smsText) props.push_back(ce::SPropValue::text(ce::PR_SUBJECT, *event.smsText));
    if (MAPI_FAILED(message->setProps(props))) return false;
    return !MAPI_FAILED(message->submitMessage(ce::FORCE_SUBMIT));
}

}  // namespace

bool SendSMS_MAPI(const RunnerState& state, const ORVItem& event, std::uint32_t smsMethod) {
    auto init = ce::MapiInitialization::initialize();
    if (!init) return false;
    std::unique_ptr<ce::MapiSession> session;
    if (MAPI_FAILED(ce::MapiSession::logonEx(state.root(), session))) return false;
    const bool submitted = composeAndSubmit(*session, event, smsMethod);
    (void)MAPI_FAILED(session->logoff(0, 0));
    return submitted;  // the session is released here, then the subsystem uninitialised
}

}  // namespace orlavo::runner::sms
