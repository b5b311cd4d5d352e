/*
 * Prepares and starts a test run of one event. `testRunWarning` builds the confirmation text from
 * language keys chosen by the action and its parameters. `startTestRun` writes the event into a
 * new test-run file and launches the runner with the command line from `testRunCommandLine`. Each
 * step returns its failure, and a file that was written in vain is removed.
 */
#include "editor/model/test_run.h"

#include "core/test_run_file.h"
#include "core/text_format.h"
#include "platform/files/device_files.h"
#include "platform/files/device_path.h"
#include "platform/files/process.h"

namespace orlavo::editor {

std::optional<std::u16string> testRunWarning(const ORVItem& event, const StringTable& texts) {
    // Fills the looked-up text's single argument.
    const auto with = [&texts](std::u16string_view key, std::u16string_view argument) {
        return formatText(texts.lookup(key), {argument});
    };
    switch (event.actionType) {
        case CALL_FORWARD:
            return formatText(texts.lookup(u"DLG_TESTRUN_WARNING_CF"));
        case SEND_SMS:
            // Without a phone number, the warning is formatted with an empty argument.
            return with(u"DLG_TESTRUN_WARNING_SENDSMS", event.phone.value_or(std::u16string()));
        case FLIGHT_MODE:
            return with(u"DLG_TESTRUN_WARNING_FLIGHTMODE",
                        texts.lookup(event.actionParam == 0 ? u"DLG_FM_ON" : u"DLG_FM_OFF"));
        case SWITCH_BT:
            return with(u"DLG_TESTRUN_WARNING_SWITCHBT",
                        texts.lookup(event.actionParam == 1   ? u"DLG_BT_ON"
                                     : event.actionParam == 2 ? u"DLG_BT_DISC"
                                                              : u"DLG_BT_OFF"));
        case RUN_PROGRAM:
            return with(u"DLG_TESTRUN_WARNING_RUNPROGRAM",
                        event.program.value_or(std::u16string()));
        case RESTART:
            return formatText(texts.lookup(u"DLG_TESTRUN_WARNING_RESTART"));
        case GPRS_OFF:
            return formatText(texts.lookup(u"DLG_TESTRUN_WARNING_GPRSOFF"));
        case SWITCH_WIFI:
            return with(u"DLG_TESTRUN_WARNING_SWITCHWIFI",
                        texts.lookup(event.actionParam == 1 ? u"DLG_WIFI_ON" : u"DLG_WIFI_OFF"));
        case SWITCH_VOLUME:
            return with(
                u"DLG_TESTRUN_WARNING_SWITCHVOLUME",
                texts.lookup(event.volumeMode == kVolumeVibrate  ? u"DLG_SWITCHVOLUME_VIBRATE"
                             : event.volumeMode == kVolumeSilent ? u"DLG_SWITCHVOLUME_OFF"
                                                                 : u"DLG_SWITCHVOLUME_ON"));
        default:
            return std::nullopt;
    }
}

std::u16string testRunCommandLine(std::u16string_view filePath) {
    return formatText(u"/F=\"%s\" /TEST=\"1\" ", {filePath});
}

ce::Status startTestRun(ce::Device& device, std::u16string_view moduleFolder,
                        const ORVItem& event) {
    auto path = createTestRunFile(device.root(), moduleFolder);
    if (!path) return path.error();
    if (auto written = writeTestRunFile(device.root(), *path, event); !written) {
        (void)ce::deleteFile(device.root(), *path);
        return written;
    }
    // The runner is expected in the editor's own folder; its start result is the function's
    // result.
    return ce::shellOpen(device, ce::joinPath(moduleFolder, kRunnerName),
                         testRunCommandLine(*path));
}

}  // namespace orlavo::editor
