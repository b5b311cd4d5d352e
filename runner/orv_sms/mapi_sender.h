// Sending an SMS through the messaging store: a message in the SMS store's Drafts folder with all
// recipients, submitted for the mail program to transmit.
#pragma once

#include <cstdint>

#include "core/orv_item.h"
#include "runner/runner_state.h"

namespace orlavo::runner::sms {

// One message for the event's recipients and text; marked with the named property "SMS:Unicode"
// for "SMS Method" 0. True when the message was submitted. Each failed messaging call is written
// to the debug output (stderr) as "CEMAPI: FAILED(<code>) at orv_sms:<line>".
bool SendSMS_MAPI(const RunnerState& state, const ORVItem& event, std::uint32_t smsMethod);

}  // namespace orlavo::runner::sms
