/*
 * Runs one pass of the runner. runPass picks the kind of pass from the command line and gets the
 * due events from getData. In a scheduled pass it then re-arms the engine and records the
 * occurrences. Next, dispatch sorts the events into action queues, and execute performs those
 * queues with their write-backs. A clock-change or empty command line only re-arms and wipes the
 * SIM PIN. Every step shares the one RunnerState, and the SMS method and SIM settings are read
 * into it only when a queued event needs them and they are not yet present.
 */
#include "runner/main_pass.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/locked_store.h"
#include "core/module_folder.h"
#include "core/settings.h"
#include "engine/orlavo_engine_api.h"
#include "platform/files/device_path.h"
#include "platform/store/locale.h"
#include "platform/store/registry.h"
#include "runner/action_queues.h"
#include "runner/early_fire.h"
#include "runner/engine_binding.h"
#include "runner/event_outcome.h"
#include "runner/get_data.h"
#include "runner/sim_settings.h"
#include "runner/write_back.h"

namespace orlavo::runner {

namespace {

constexpr std::u16string_view kTimeChangeCommandLine = u"TIMECHANGE";

// A missing registry and a missing value both read as 0, which every caller here treats as off.
std::uint32_t readDword(ce::Device& device, std::u16string_view setting) {
    auto registry = device.registry();
    return registry ? getRegistryDword(**registry, setting).value_or(0) : 0;
}

// Clock change, boot or custom tool: re-arm, and finish an automatic restart.
void rearmPass(RunnerState& state, ActionHandlers& actions) {
    // Re-arming comes before the phone check, so a device without a phone is still re-armed.
    rearmOnce(*state.device, state.enginePath);
    if (!state.phonePresent || readDword(*state.device, kSimUnlockSetting) == 0) return;
    // A set marker means prepareAutoRestart called switchFlightMode(state, true) before the
    // reboot, and this call reverses it.
    if (readDword(*state.device, kAutoRestartSetting) != 0) {
        actions.readSimSettings(state);
        actions.switchFlightMode(state, false);
    }
    // The marker is cleared whenever SIM unlock is on, even when it is already 0, so a later boot
    // does not repeat the switch.
    if (auto registry = state.device->registry()) (void)writeAutoRestart(**registry, 0);
}

// Without a registry, the method of a default SmsSettings is stored.
void readSmsMethod(RunnerState& state) {
    SmsSettings sms;
    if (auto registry = state.device->registry()) readSmsSettings(**registry, sms);
    state.smsMethod = sms.method;
}

// The occurrence's local time for the log: the time the pass was started for.
ce::FileTime occurrenceOf(const RunnerState& state) {
    // An event time that cannot be converted is logged as occurrence 0.
    return ce::systemTimeToFileTime(state.eventTime).value_or(0);
}

// Logs an event's outcome in a scheduled pass (a test run is no occurrence).
void logOutcome(const RunnerState& state, const ORVItem& event, std::string_view outcome,
                const std::optional<std::string>& error = {}) {
    if (!state.testRun) logEventOutcome(*state.device, event, occurrenceOf(state), outcome, error);
}

// Moves the due events into their queues; dismisses the skipped ones. True when one was dismissed.
bool dispatch(RunnerState& state, std::vector<ORVItem>& due, ActionHandlers& actions,
              const RunStateWriteBack& writeBack, ActionQueues& queues) {
    bool dismissed = false;
    for (ORVItem& event : due) {
        // A set skipNext uses up this occurrence: the flag is dismissed in the store and nothing
        // is queued, and runPass recalculates the engine when any event was dismissed.
        if (event.skipNext != 0) {
            dismissed = true;
            (void)writeBack.dismissSkipNext(event);
            logOutcome(state, event, kOutcomeSkipped);
            continue;
        }
        const auto queue = queueFor(event.actionType);
        if (!queue) {
            // Ignored: no action, no write-back.
            logOutcome(state, event, kOutcomeFailed,
                       "no action for type " + std::to_string(event.actionType));
            continue;
        }
        // These settings are loaded before queuing and only when a queue needs them, so execute
        // finds them in the state.
        if (*queue == ActionQueue::kSendSms && !state.smsMethod) readSmsMethod(state);
        if (*queue == ActionQueue::kFlightMode && !state.sim.loaded) actions.readSimSettings(state);
        queues.push(*queue, std::move(event));
    }
    // The events were moved out of due, so the vector is cleared here and keeps no moved-from
    // items.
    due.clear();
    return dismissed;
}

// Performs one event of a queue other than SMS and restart; a parameter outside the listed ones
// performs nothing.
void perform(ActionQueue queue, RunnerState& state, const ORVItem& event, ActionHandlers& actions) {
    const std::uint16_t param = event.actionParam;
    switch (queue) {
        case ActionQueue::kRunProgram:
            actions.runProgram(state, event);
            break;
        case ActionQueue::kSwitchVolume:
            // volumeLevels packs two levels, low byte first; for example, 0x0305 passes 5 and then
            // 3.
            actions.switchVolume(state, event.volumeMode,
                                 static_cast<std::uint8_t>(event.volumeLevels & 0xFF),
                                 static_cast<std::uint8_t>(event.volumeLevels >> 8));
            break;
        case ActionQueue::kFlightMode:
            // Parameter 0 passes true and 1 passes false; any other value does nothing.
            if (param <= 1) actions.switchFlightMode(state, param == 0);
            break;
        case ActionQueue::kCallForward:
            // Parameter 0 only removes forwarding for the reason, because the number is null.
            // Parameter 1 sets forwarding to the event's phone, or only removes it when the event
            // has no phone.
            if (param == 0) actions.setCallForwarding(state, nullptr, event.cfReason, 0);
            if (param == 1) {
                actions.setCallForwarding(state, event.phone ? &*event.phone : nullptr,
                                          event.cfReason, event.cfNoReplyDelay);
            }
            break;
        case ActionQueue::kSwitchBluetooth:
            if (param <= 2) actions.switchBluetooth(state, param);
            break;
        case ActionQueue::kSwitchWifi:
            // Parameter 1 passes true and 0 passes false.
            if (param <= 1) actions.switchWifi(state, param == 1);
            break;
        case ActionQueue::kGprsOff:
            actions.detachGprs(state);
            break;
        case ActionQueue::kSendSms:
        case ActionQueue::kRestart:
            break;  // performed by execute()
    }
}

void execute(RunnerState& state, ActionQueues& queues, ActionHandlers& actions,
             const RunStateWriteBack& writeBack, EngineBinding& engine) {
    // Queues run in index order, so the order of the ActionQueue values is the order in which
    // actions happen.
    for (std::size_t index = 0; index < kActionQueueCount; ++index) {
        const auto queue = static_cast<ActionQueue>(index);
        std::vector<ORVItem>& events = queues.at(queue);
        if (events.empty()) continue;
        const QueueRule rule = ruleOf(queue);

        // The engine is freed before reboot is called; if reboot returns, the later queues still
        // run.
        if (queue == ActionQueue::kRestart) {
            // Every restart event of the pass is served by the one reboot.
            for (const ORVItem& event : events) logOutcome(state, event, kOutcomePerformed);
            actions.prepareRestart(state);
            actions.playNotificationSound(state);
            engine.free();
            actions.reboot(state);
            continue;
        }

        bool viaMessagingStore = false;
        for (const ORVItem& event : events) {
            // sendSms is evaluated first, so it is called for every event, and the || keeps the
            // flag true once any send went through the messaging store. An unread method defaults
            // to kSmsMethodStoreUnicode.
            if (queue == ActionQueue::kSendSms) {
                viaMessagingStore =
                    actions.sendSms(state, event,
                                    state.smsMethod.value_or(kSmsMethodStoreUnicode)) ||
                    viaMessagingStore;
            } else {
                perform(queue, state, event, actions);
            }
            // The rule decides both steps: with firstOnly, only the first event is performed and
            // written back.
            if (rule.writeBack) (void)writeBack.writeRecalcNotify(event);
            if (rule.firstOnly) break;
        }
        // A queue that performs its first event only serves the others with it.
        for (const ORVItem& event : events) logOutcome(state, event, kOutcomePerformed);
        // One mail sync is started after the whole queue, not one per message.
        if (viaMessagingStore) actions.startMailSync(state);
    }
}

}  // namespace

// An unreadable module path gives an empty folder, so the engine path is just the library name.
// Without a registry, phonePresent keeps its default.
RunnerState makeRunnerState(ce::Device& device, std::u16string_view modulePath) {
    RunnerState state;
    state.device = &device;
    state.moduleFolder = moduleFolderOf(modulePath).value_or(std::u16string());
    state.enginePath = ce::joinPath(state.moduleFolder, kEngineLibraryName);
    if (auto registry = device.registry()) state.phonePresent = ce::phonePresent(**registry);
    return state;
}

void runPass(RunnerState& state, std::u16string_view commandLine, ActionHandlers& actions,
             const PassOptions& options) {
    // The line is cut to 259 characters before any comparison. An empty line or exactly TIMECHANGE
    // means a clock change, boot or custom-tool start.
    const std::u16string_view line = commandLine.substr(0, kCommandLineLimit);
    if (line.empty() || line == kTimeChangeCommandLine) {
        rearmPass(state, actions);
        wipeSimPin(state);
        return;
    }

    std::optional<LockedStore> store;
    if (auto identity =
            StoreIdentity::at(state.root(), ce::joinPath(state.moduleFolder, kStoreFileName))) {
        store.emplace(std::move(*identity), *state.device, options.lockTimeoutMs);
    }
    // The LockedStore lives in this optional for the whole pass, so storePtr stays valid for
    // getData, takeOccurrences and the write-back.
    const LockedStore* storePtr = store ? &*store : nullptr;

    std::vector<ORVItem> due;
    std::optional<LoadedStoreFile> loaded;
    if (!getData(state, line, storePtr, due, &loaded)) {
        // With nothing to perform, a scheduled run still re-arms so the next occurrence is armed;
        // a test run never touches the engine.
        if (!state.testRun) rearmOnce(*state.device, state.enginePath);
        return;
    }

    EngineBinding engine;
    if (!state.testRun) {
        engine.load(*state.device, state.enginePath);
        // A start too early for its event time logs every due event as stale and only
        // recalculates, which arms the engine again.
        if (!checkEarlyFire(state.eventTime, state.device->clock())) {
            for (const ORVItem& event : due) logOutcome(state, event, kOutcomeStale);
            (void)engine.calculateEvents();
            return;
        }
        // Re-armed for the following occurrence before any action, so that a restart or a
        // failing action cannot lose it.
        (void)engine.calculateEvents();
        // Each occurrence at most once: recorded before it is performed, and not again once
        // recorded (a clock set back, an early start, a repeated hour).
        takeOccurrences(*state.device, *storePtr, occurrenceOf(state), due);
        // When every occurrence was already recorded, nothing is performed and no sound plays.
        if (due.empty()) {
            engine.free();
            wipeSimPin(state);
            return;
        }
    }

    const RunStateWriteBack writeBack(storePtr, state.moduleFolder, state.testRun,
                                      options.answerTimeoutMs, loaded ? &*loaded : nullptr);
    ActionQueues queues;
    const bool dismissed = dispatch(state, due, actions, writeBack, queues);
    // A dismissed skipNext changed a stored event, so a scheduled run recalculates once more.
    if (dismissed && !state.testRun) (void)engine.calculateEvents();

    execute(state, queues, actions, writeBack, engine);
    // A restart queue already played the sound before the reboot, so it is not played twice.
    if (queues.empty(ActionQueue::kRestart)) actions.playNotificationSound(state);

    engine.free();
    std::this_thread::yield();
    wipeSimPin(state);
}

}  // namespace orlavo::runner
