/*
 * Starts the editor on one device and runs it until its Qt event loop ends. Texts come first,
 * because every later message needs them. Then come the single-instance check, the engine, and an
 * EditorContext filled from registry locale values. One SharedEventList is loaded from the store
 * and then shared by the ListController, the MainWindow and the ChangeListener. Every object made
 * here is a local of runEditor, so callbacks that capture them by reference are valid only until
 * runEditor returns.
 */
#include "editor/window/editor_start.h"

#include <QApplication>
#include <QMetaObject>

#include "core/change_listener.h"
#include "core/editor_engine.h"
#include "core/language_load.h"
#include "core/locale_formats.h"
#include "core/locked_store.h"
#include "core/settings.h"
#include "core/shared_event_list.h"
#include "core/store_identity.h"
#include "editor/model/list_controller.h"
#include "editor/model/store_backend.h"
#include "editor/window/editor_context.h"
#include "editor/window/main_window.h"
#include "editor/window/picker_locale.h"
#include "engine/orlavo_engine_api.h"
#include "platform/store/locale.h"
#include "platform/ui/message_box.h"
#include "platform/ui/single_instance.h"
#include "platform/ui/wait_cursor.h"

namespace orlavo::editor {

namespace {

// Phone presence and formats are always overwritten; a missing short date or time format reaches
// deriveLocaleFormats as an empty string. The AM and PM words are replaced only when the registry
// has them, so otherwise the words already in `summaries` stay.
void loadLocale(ce::Registry& registry, SummaryContext& summaries) {
    summaries.phone = ce::phonePresent(registry);
    summaries.formats = deriveLocaleFormats(ce::localeShortDate(registry).value_or(u""),
                                            ce::localeTimeFormat(registry).value_or(u""));
    if (auto am = ce::localeAmDesignator(registry)) summaries.words.am = *am;
    if (auto pm = ce::localePmDesignator(registry)) summaries.words.pm = *pm;
}

}  // namespace

int runEditor(ce::Device& device, const std::u16string& moduleFolder, const StartHooks& hooks) {
    // The busy cursor is released before each message box and before the window is shown, so
    // neither appears under it.
    ceui::WaitCursor wait;
    auto registry = device.registry();
    StringTable texts;
    // Without a registry or a language table there are no texts yet, so the fixed English message
    // is used; the start ends with 0.
    if (!registry || !loadLanguageTable(texts, device.root(), **registry, moduleFolder)) {
        wait.release();
        ceui::messageBox(nullptr, QString::fromUtf16(kNoLanguageFileText),
                         QString::fromUtf16(kNoLanguageFileCaption), ceui::MessageButtons::Ok,
                         ceui::MessageIcon::Error);
        return 0;
    }
    const QString appName = QString::fromStdU16String(texts.appName());

    // One editor per device: a second start only brings the first to the front.
    ceui::SingleInstance instance(device.root(), texts.appName());
    const auto first = instance.tryBecomeFirst();
    // Only a definite "another instance is first" ends the start; if the check itself fails, this
    // process carries on as the first.
    if (first.ok() && !*first) {
        (void)instance.requestActivate();
        return 0;
    }

    auto engine =
        EditorEngine::load(device.root(), moduleFolder + std::u16string(kEngineLibraryName));
    if (!engine) {
        wait.release();
        ceui::messageBox(nullptr, QString::fromStdU16String(texts.lookup(u"MSG_NO_ENGINE")),
                         appName, ceui::MessageButtons::Ok, ceui::MessageIcon::Error);
        return -1;
    }

    EditorContext context(device, texts);
    context.moduleFolder = moduleFolder;
    // Must run before pickerLocale below, which reads the AM and PM words this fills.
    loadLocale(**registry, context.summaries);
    context.pickerLocale = pickerLocale(ce::localeLanguageName(**registry).value_or(u""),
                                        context.summaries.words.am, context.summaries.words.pm);
    if (auto screen = ceui::readDeviceScreen(device)) context.screen = *screen;
    context.applyScreenFont();
    // Captures the local engine by reference, so this function must not be called after runEditor
    // returns.
    context.nextOccurrence = [&engine](const StorageItem& event) {
        return engine->nextEventTime(event);
    };

    auto identity = StoreIdentity::beside(device.root(), moduleFolder + u"Orlavo.exe");
    // Without a store identity the start ends silently with 0, before any window exists.
    if (!identity) return 0;
    LockedStore store(*identity, device);
    SharedEventList events;
    GeneralSettings general;
    readGeneralSettings(**registry, general);
    {
        // The access is scoped so the list is configured and loaded under one access, which is
        // released before the controller, window and listener use `events`.
        auto access = events.access();
        ORVList::View view;
        readViewSettings(**registry, view);
        access->setView(view);
        access->setDevice(&device);
        access->setNextOccurrence(context.nextOccurrence);
        // A store that is missing or unreadable is an empty list.
        (void)store.lockedLoad(access.list());
    }
    DeviceStoreBackend backend(store, &*engine);
    ListController controller(events, backend, [&device] { return device.clock().localNow(); });

    MainWindow window(context, controller);
    // Hands the window to the single-instance object, so it has a window to act on from here on.
    instance.setWindow(&window);
    (void)controller.start(general.deleteOutdated != 0);
    window.showRows();

    auto listener = ChangeListener::start(*identity, moduleFolder, events, [&window] {
        // Queued, so storageChanged runs later from the window's event loop rather than inside the
        // listener's callback.
        QMetaObject::invokeMethod(&window, "storageChanged", Qt::QueuedConnection);
    });
    wait.release();
    window.show();
    ceui::SingleInstance::bringToFront(&window);
    if (hooks.shown) hooks.shown(window);
    const int code = QApplication::exec();
    // The listener may be empty when it could not start; it is stopped only after the event loop
    // returns.
    if (listener) listener->stop();
    return code;
}

}  // namespace orlavo::editor
