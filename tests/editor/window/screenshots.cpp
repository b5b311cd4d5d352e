// Writes the pictures of the editor that the README shows: the main window with a dozen events of
// every action and state on each screen class, its two menus open, the filter and options dialogs
// and the about box; the event editor's two pages for several actions and schedules on each
// screen class, the SMS warning, the contact chooser and the file selection dialog.
// Run as: editor_screenshots <output folder>.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/locale_formats.h"
#include "core/string_table.h"
#include "editor/model/list_controller.h"
#include "editor/window/event_editor.h"
#include "editor/window/file_dialog.h"
#include "editor/window/filter_dialog.h"
#include "editor/window/info_box_dialog.h"
#include "editor/window/main_window.h"
#include "editor/window/options_dialog.h"
#include "editor/window/warning_dialog.h"
#include "model_test_support.h"
#include "platform/phone/contacts.h"
#include "platform/ui/application.h"
#include "platform/ui/contact_chooser.h"
#include "tests/support/temp_device.h"

namespace orlavo::editor {
namespace {

using test::at;

// The density of each screen class shot: VGA doubles the 96 dpi of the smaller two.
std::uint32_t dpiOf(int width) {
    // 480 wide gives 192; the 240 and 320 wide classes give 96.
    return width >= 480 ? 192 : 96;
}

// Events of every action and state, as a user's phone might hold them.
void addEvents(ORVList& list) {
    // Builds each event with test::event, lets the lambda adjust its fields, then appends it; the
    // result of append is discarded.
    const auto put = [&list](std::uint16_t action, ce::FileTime time, std::uint32_t occurrence,
                             auto&& change) {
        auto item = test::event(action, time, occurrence);
        change(*item);
        (void)list.append(std::move(item));
    };
    // Used for events whose fields from test::event need no change.
    const auto none = [](ORVItem&) {};
    put(SEND_SMS, at(2026, 5, 11, 8, 30), kWeekly, [](ORVItem& e) {
        e.phone = u"\"Anna Berg\" <+49 171 5550123>";
        e.smsText = u"Good morning!";
    });
    put(SWITCH_VOLUME, at(2026, 5, 10, 22, 0), kEveryNDays,
        [](ORVItem& e) { e.volumeMode = kVolumeSilent; });
    put(SWITCH_VOLUME, at(2026, 5, 11, 7, 0), kEveryNDays, [](ORVItem& e) {
        e.volumeMode = kVolumeNormal;
        e.volumeLevels = 0x0404;
    });
    put(SWITCH_VOLUME, at(2026, 5, 11, 9, 0), kWeekly, [](ORVItem& e) {
        e.volumeMode = kVolumeVibrate;
        e.skipNext = 1;
    });
    put(FLIGHT_MODE, at(2026, 5, 10, 23, 0), kEveryNDays, [](ORVItem& e) { e.actionParam = 0; });
    put(FLIGHT_MODE, at(2026, 5, 11, 6, 30), kEveryNDays, [](ORVItem& e) { e.actionParam = 1; });
    put(CALL_FORWARD, at(2026, 5, 12, 18, 0), kMonthly, [](ORVItem& e) {
        e.actionParam = 1;
        e.cfReason = kForwardBusy;
    });
    put(SWITCH_BT, at(2026, 5, 13, 12, 0), kWeekly, [](ORVItem& e) {
        e.actionParam = 1;
        e.enabled = 0;
    });
    put(SWITCH_WIFI, at(2026, 5, 14, 19, 15), kOnce, [](ORVItem& e) { e.actionParam = 1; });
    put(RUN_PROGRAM, at(2026, 6, 1, 10, 0), kYearly,
        [](ORVItem& e) { e.program = u"\\Windows\\Calendar.exe"; });
    put(GPRS_OFF, at(2026, 5, 10, 23, 30), kNext24Hours, none);
    put(RESTART, at(2026, 5, 9, 4, 0), kOnce, none);  // outdated
}

// Events the editor's pictures show, each with the name of its pictures.
struct EditorShot {
    const char* name;
    std::unique_ptr<ORVItem> (*make)();
};

// shootEditor calls make anew for each shot on each screen class, so every editor gets an event of
// its own.
const EditorShot kEditorShots[] = {
    {"sms-weekly",
     [] {
         auto e = test::event(SEND_SMS, at(2026, 5, 11, 8, 30), kWeekly);
         e->phone = u"\"Anna Berg\" <+49 171 5550123>;5550100";
         e->smsText = u"Good morning! The meeting moves to ten.";
         e->weekDays = 0x15;  // Monday, Wednesday, Friday
         return e;
     }},
    {"volume-monthly",
     [] {
         auto e = test::event(SWITCH_VOLUME, at(2026, 5, 12, 7, 0), kMonthly);
         e->volumeMode = kVolumeNormal;
         e->volumeLevels = 0x0403;
         e->monthlyType = kByWeekday;
         e->weekOrdinal = 1;
         e->weekDay = 2;
         return e;
     }},
    {"forward-every-days",
     [] {
         auto e = test::event(CALL_FORWARD, at(2026, 5, 12, 18, 0), kEveryNDays);
         e->actionParam = 1;
         e->cfReason = kForwardNoReply;
         e->cfNoReplyDelay = 3;
         e->phone = u"\"Ben Okafor\" <+44 20 7946 0958>";
         e->repeatDays = 2;
         return e;
     }},
    {"program-yearly",
     [] {
         auto e = test::event(RUN_PROGRAM, at(2026, 6, 1, 10, 0), kYearly);
         e->program = u"\\Windows\\Calendar.exe";
         e->parameters = u"/today";
         return e;
     }},
    {"bluetooth-next24h",
     [] {
         auto e = test::event(SWITCH_BT, at(2026, 5, 10, 22, 0), kNext24Hours);
         e->actionParam = 2;
         return e;
     }},
};

// Sets up one screen class's device, event list and main window, then saves each picture as
// "<name>-<W>x<H>.png" in the output folder. The StringTable is held by reference and must outlive
// the Shooter.
class Shooter {
  public:
    Shooter(QString folder, const StringTable& texts) : folder_(std::move(folder)), texts_(texts) {}

    // Set-up runs in this order: fake clock, screen and font, date formats, then events.
    // nextOccurrence returns each event's stored eventTime, so the list needs no schedule
    // calculation. The access object lives only in the inner block, so it is released before the
    // controller starts.
    void shoot(int width, int height) {
        test::RecordingBackend store;
        orlavo::test::TempDevice device{orlavo::test::CreatedBy{CEDEVICE}};
        device.device().clock().setFake(now_);
        EditorContext context(device.device(), texts_);
        context.screen = {width, height, dpiOf(width)};
        context.applyScreenFont();
        context.summaries.formats = deriveLocaleFormats(u"M/d/yyyy", u"h:mm:ss tt");
        context.nextOccurrence = [](const StorageItem& e) { return e.eventTime; };
        SharedEventList events;
        {
            auto access = events.access();
            access->setDevice(&device.device());
            access->setNextOccurrence(context.nextOccurrence);
            addEvents(access.list());
        }
        // The controller's clock returns the same now_ that the device's fake clock was set to, so
        // outdated and upcoming states agree.
        ListController controller(events, store, [this] { return now_; });
        controller.start(false);
        MainWindow window(context, controller);
        window.showRows();
        window.show();
        // Processing pending events lets layout and painting finish before grab.
        QApplication::processEvents();
        const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
        save(window.grab(), QStringLiteral("main-%1").arg(size));
        // The action menu is drawn at the left and the main menu at the right, through withMenu's
        // right flag.
        save(withMenu(window, window.actionMenu(), false),
             QStringLiteral("action-menu-%1").arg(size));
        save(withMenu(window, window.mainMenu(), true), QStringLiteral("menu-%1").arg(size));
        shootEditor(window, context, size);
        shootFileDialog(window, context, device, size);
        // The warning, contact chooser, filter, options and about pictures are taken only for the
        // 240-wide class.
        if (width != 240) return;
        WarningDialog warning(&window, context, SEND_SMS);
        warning.show();
        QApplication::processEvents();
        save(warning.grab(), QStringLiteral("warning-%1").arg(size));
        warning.close();
        // The chooser is shot only when contacts can be read from the device; otherwise its
        // picture is skipped without a message.
        if (auto contacts = ce::readContacts(device.root())) {
            ceui::ContactChooser chooser(&window, *contacts, QSize(width, height));
            chooser.show();
            QApplication::processEvents();
            save(chooser.grab(), QStringLiteral("contacts-%1").arg(size));
            chooser.close();
        }
        FilterDialog filter(&window, context, controller.view());
        filter.show();
        QApplication::processEvents();
        save(filter.grab(), QStringLiteral("filter-%1").arg(size));
        filter.close();
        OptionsDialog options(&window, context);
        options.show();
        QApplication::processEvents();
        save(options.grab(), QStringLiteral("options-%1").arg(size));
        options.close();
        InfoBoxDialog about(&window, context, window.pictures(), aboutText());
        about.show();
        QApplication::processEvents();
        save(about.grab(), QStringLiteral("about-%1").arg(size));
        about.close();
    }

  private:
    // Each shot is saved once per page: page 0 as "action" and page 1 as "schedule", for example
    // editor-sms-weekly-action-240x320.
    void shootEditor(MainWindow& window, EditorContext& context, const QString& size) {
        for (const EditorShot& shot : kEditorShots) {
            const auto event = shot.make();
            EventEditor editor(&window, context, *event);
            editor.show();
            for (int page = 0; page < 2; ++page) {
                editor.tabs()->setCurrentIndex(page);
                QApplication::processEvents();
                save(editor.grab(),
                     QStringLiteral("editor-%1-%2-%3")
                         .arg(QString::fromLatin1(shot.name),
                              page == 0 ? QStringLiteral("action") : QStringLiteral("schedule"),
                              size));
            }
            editor.close();
        }
    }

    // The dialog in "\Windows" with a program selected, and with its drop-down open one folder
    // further down.
    void shootFileDialog(MainWindow& window, EditorContext& context,
                         orlavo::test::TempDevice& device, const QString& size) {
        // Writes one-byte stub files so the dialog lists programs, documents and subfolders. Each
        // screen class has a fresh TempDevice, so the files are written anew each time.
        for (const char* name : {"Calendar.exe", "Notes.exe", "Pictures.lnk", "readme.txt",
                                 "Start Menu/Programs/Games.lnk", "Help/calendar.htm",
                                 "Fonts/tahoma.ttf", "Ringtones/Chime.wav", "Ringtones/Bell.wav"})
            device.write(std::string("Windows/") + name, "x");
        // The browser opens in \Windows with Calendar.exe selected, which gives the first picture.
        FileBrowser browser;
        browser.startFrom(device.root(), u"\\Windows\\Calendar.exe");
        {
            FileSelectDialog files(&window, context, browser);
            files.show();
            QApplication::processEvents();
            save(files.grab(), QStringLiteral("files-%1").arg(size));
            files.close();
        }
        (void)browser.goTo(u"\\Windows\\Ringtones\\");
        FileSelectDialog files(&window, context, browser);
        files.show();
        QApplication::processEvents();
        // The ancestor popup is a window of its own, so files.grab() doesn't contain it. It is
        // grabbed separately and painted onto the shot just below the path button's bottom-left
        // corner, mapped into the dialog's coordinates.
        files.openAncestors();
        QApplication::processEvents();
        QPixmap shot = files.grab();
        {
            QPainter painter(&shot);
            const QPoint at =
                files.pathButton()->mapTo(&files, QPoint(0, files.pathButton()->height()));
            painter.drawPixmap(at, files.ancestorPopup()->grab());
        }
        // Hides the popup before the dialog closes.
        files.ancestorPopup()->hide();
        save(shot, QStringLiteral("files-folders-%1").arg(size));
        files.close();
    }

    // The window with a popup open above its soft-key bar, at the side of its key.
    static QPixmap withMenu(MainWindow& window, QMenu* menu, bool right) {
        // The popup sits directly above the soft-key bar. For example, on a 240x320 shot with a
        // 26-high bar and a 100x80 menu, y = 320 - 26 - 80 = 214, and x is 0 at the left or 240 -
        // 100 = 140 at the right. std::max keeps a menu taller than the space above the bar at the
        // top edge.
        QPixmap shot = window.grab();
        // Polishing and adjusting the size of a menu that isn't shown gives it its real size
        // before grab.
        menu->ensurePolished();
        menu->adjustSize();
        const QPixmap popup = menu->grab();
        const int x = right ? shot.width() - popup.width() : 0;
        const int y = shot.height() - window.softKeys()->height() - popup.height();
        QPainter painter(&shot);
        painter.drawPixmap(x, std::max(0, y), popup);
        return shot;
    }

    void save(const QPixmap& pixmap, const QString& name) const {
        const QString path = QDir(folder_).filePath(name + QStringLiteral(".png"));
        // A failed write is reported but doesn't stop the other shots or change the exit code.
        if (!pixmap.save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }

    QString folder_;
    const StringTable& texts_;
    // One fixed moment shared by the device clock and the controller, so every run draws the same
    // outdated and upcoming states.
    const ce::FileTime now_ = at(2026, 5, 10, 12);
};

}  // namespace
}  // namespace orlavo::editor

namespace {

// Width and height of the three screen classes; dpiOf gives 96 for the first two and 192 for 480.
constexpr std::pair<int, int> kScreens[] = {{240, 320}, {320, 320}, {480, 640}};

// Qt takes the screen's density once per process, so each screen class is shot by a process of
// its own: this program again with the class's size.
int shootInChildren(const char* self, const char* folder) {
    // Shoots the classes one after another, each in a child started with argv of self, folder and
    // size, so the child takes the three-argument path in main. The first failure returns 1 and
    // leaves the remaining classes unshot.
    for (const auto& [w, h] : kScreens) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        std::vector<char*> args = {const_cast<char*>(self), const_cast<char*>(folder),
                                   const_cast<char*>(size.c_str()), nullptr};
        pid_t child = 0;
        // /proc/self/exe starts the same binary however argv[0] was given. environ passes this
        // process's environment on, QT_QPA_PLATFORM included.
        if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args.data(), environ) != 0) {
            std::fprintf(stderr, "cannot start %s\n", self);
            return 1;
        }
        int status = 0;
        // The child must exit normally with status 0; a crash or a signal counts as a failure.
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "shooting %s failed\n", size.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Two arguments run as the parent, which spawns the children; three arguments run one screen
    // class in this process.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: editor_screenshots <output folder> [WIDTHxHEIGHT]\n");
        return 2;
    }
    if (argc == 2) return shootInChildren(argv[0], argv[1]);
    int width = 0;
    int height = 0;
    // Expects "WIDTHxHEIGHT", such as "240x320", with both numbers positive.
    if (std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "editor_screenshots: not a screen size: %s\n", argv[2]);
        return 2;
    }
    // Uses Qt's offscreen platform unless the caller chose another one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Runs before QApplication is built, because the screen density is fixed once per process.
    ceui::prepareApplication(orlavo::editor::dpiOf(width));
    QApplication app(argc, argv);
    orlavo::StringTable texts;
    // A missing or unreadable language file ends the child with 1, which the parent reports as
    // failure.
    if (!texts.loadFromFile(LOCAL_DAT, std::nullopt)) return 1;
    // Creates the folder and any parents; each child calls this, and it has no effect when the
    // folder exists.
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    orlavo::editor::Shooter shooter(QString::fromLocal8Bit(argv[1]), texts);
    shooter.shoot(width, height);
    return 0;
}
