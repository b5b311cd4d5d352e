// The editor's start, run and end on one device: the language texts, the single instance, the
// engine, the store loaded and repaired, the main window, the change listener, the event loop.
// Answers the exit code: 0 after a refused or failed start and after a normal end, -1 when the
// engine is missing or lacks an export.
#pragma once

#include <functional>
#include <string>

#include "platform/device/device.h"

class QWidget;

namespace orlavo::editor {

// The fixed English words of the one message shown before any language text exists.
inline constexpr char16_t kNoLanguageFileText[] = u"Can't find resource file!";
inline constexpr char16_t kNoLanguageFileCaption[] = u"Info";

struct StartHooks {
    // Called with the main window once it is shown, before the event loop runs (tests end the
    // loop from here).
    std::function<void(QWidget& window)> shown;
};

// `moduleFolder` is the device path of the editor's folder with its trailing "\". Needs a
// QApplication.
int runEditor(ce::Device& device, const std::u16string& moduleFolder, const StartHooks& hooks = {});

}  // namespace orlavo::editor
