// What the editor's windows share: the device, the language texts, the summaries' context, the
// screen, the engine's next-occurrence answer and the editor's folder.
#pragma once

#include <QLocale>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "core/event_summary.h"
#include "core/string_table.h"
#include "platform/base/time.h"
#include "platform/device/device.h"
#include "platform/ui/screen.h"

namespace orlavo::editor {

struct EditorContext {
    explicit EditorContext(ce::Device& dev, const StringTable& languageTexts)
        : device(dev), texts(languageTexts), summaries(languageTexts) {}

    ce::Device& device;
    const StringTable& texts;
    SummaryContext summaries;
    ceui::DeviceScreen screen;
    std::u16string moduleFolder;
    // The locale of the device's language for the date and time pickers' names.
    QLocale pickerLocale = QLocale::c();
    // The engine's next occurrence of an event (GetNextEventTime).
    std::function<ce::FileTime(const StorageItem&)> nextOccurrence;

    QString text(std::u16string_view key) const {
        return QString::fromStdU16String(texts.lookup(key));
    }
    int screenClass() const { return screen.screenClass(); }
    // The program's font at the screen's density: its size is meant for 96 dpi, like every
    // other length of the shell. Call once the screen is known, before windows are made.
    void applyScreenFont() const;
    int scale(int logical) const { return screen.scale(logical); }
};

}  // namespace orlavo::editor
