// The editor's list at scale: sorting 10,000 events by each key through the list's compare (goal:
// under 20 ms), and painting one screen of rows of a list of 1,000 events (goal: under 2 ms), as
// the median of repeated runs.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/bench_figure.h"
#include "core/string_table.h"
#include "editor/model/list_controller.h"
#include "editor/window/main_window.h"
#include "platform/ui/application.h"
#include "tests/support/temp_device.h"

namespace {

using namespace orlavo;
using namespace orlavo::editor;
using Clock = std::chrono::steady_clock;

// save reports success without writing, calculateEvents does nothing and deleteStore claims
// success, so the controller's work never reaches a disk or the engine.
class NoStore final : public StoreBackend {
  public:
    ce::Status save(const SharedEventList::Access&) override { return {}; }
    void calculateEvents() override {}
    bool deleteStore() override { return true; }
};

void fill(ORVList& list, int count) {
    constexpr std::uint32_t kTypes[] = {kOnce,   kNext24Hours, kEveryNDays,
                                        kWeekly, kMonthly,     kYearly};
    constexpr std::uint16_t kActions[] = {SEND_SMS,  CALL_FORWARD, SWITCH_VOLUME, FLIGHT_MODE,
                                          SWITCH_BT, RUN_PROGRAM,  SWITCH_WIFI,   RESTART};
    // makeFileTime returns an optional, which is dereferenced here.
    const ce::FileTime base = *ce::makeFileTime(2026, 6, 1);
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<ORVItem>();
        // Occurrence types repeat every 6 events, and actions change every 3 events and repeat
        // every 24.
        item->occurrenceType = kTypes[i % 6];
        // Times spread over days and times of day, with many equal ones for the tie-breaks.
        item->eventTime =
            base + static_cast<ce::FileTime>((i * 7919) % 5000) * ce::kTicksPerMinute * 13;
        item->actionType = kActions[(i / 3) % 8];
        // The phone ends in zero to four extra '1's, so equal numbers recur every five events.
        item->phone = u"+49170555" + std::u16string(static_cast<std::size_t>(i % 5), u'1');
        item->program = u"\\Windows\\app.exe";
        item->parameters = u"";
        (void)list.append(std::move(item));
    }
}

double medianMs(std::vector<double>& runs) {
    return bench::quantile(runs, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used unless one is already set, so the bench runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ceui::prepareApplication();
    QApplication app(argc, argv);
    test::TempDevice device;
    device.device().clock().setFake(*ce::makeFileTime(2026, 5, 10, 12));
    StringTable texts;

    // Sorting: 10,000 events, every key, both directions.
    {
        SharedEventList events;
        {
            auto access = events.access();
            // The next occurrence is the stored time itself, so sorting by time needs no
            // recurrence arithmetic.
            access->setNextOccurrence([](const StorageItem& e) { return e.eventTime; });
            fill(access.list(), 10'000);
        }
        NoStore store;
        ListController controller(events, store, [] { return ce::FileTime{0}; });
        controller.start(false);
        std::vector<double> runs;
        for (int round = 0; round < 5; ++round) {
            // Four keys per round, with the direction alternating between rounds; each timing
            // covers both the key change and the direction change, 20 timings in all.
            for (unsigned key = 0; key < 4; ++key) {
                const auto begin = Clock::now();
                controller.setSortKey(key);
                controller.setAscending(round % 2 == 0);
                runs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
            }
        }
        const double ms = medianMs(runs);
        bench::printFigure({"editor: sort 10,000 events", ms, "ms", "< 20 ms", std::nullopt,
                            std::nullopt, ms < 20});
    }

    // Painting one screen of rows of 1,000 events on the 240 x 320 screen.
    {
        SharedEventList events;
        EditorContext context(device.device(), texts);
        // Width, height and dpi of the 240 x 320 screen the rows are laid out for.
        context.screen = {240, 320, 96};
        context.nextOccurrence = [](const StorageItem& e) { return e.eventTime; };
        {
            auto access = events.access();
            access->setDevice(&device.device());
            fill(access.list(), 1'000);
        }
        NoStore store;
        ListController controller(events, store, [] { return ce::FileTime{0}; });
        controller.start(false);
        MainWindow window(context, controller);
        window.showRows();
        window.show();
        // Showing the window and processing events first gives the viewport its layout and size
        // before anything is measured.
        QApplication::processEvents();
        QWidget* viewport = window.listView()->viewport();
        // A single image is reused, and each painter is made outside the timed span, so only
        // render() is measured, 200 times.
        QImage target(viewport->size(), QImage::Format_ARGB32_Premultiplied);
        std::vector<double> runs;
        for (int round = 0; round < 200; ++round) {
            QPainter painter(&target);
            const auto begin = Clock::now();
            viewport->render(&painter);
            runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        }
        const double ms = medianMs(runs);
        bench::printFigure({"editor: paint one screen of rows", ms, "ms", "< 2 ms", std::nullopt,
                            std::nullopt, ms < 2});
    }
    return 0;
}
