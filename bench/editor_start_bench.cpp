// Start of the editor to the first painted list, with 1,000 events in the store, against a plain
// Qt Widgets program with a list of 1,000 rows started the same way (goal: at most twice its
// time). Both are started as processes on the offscreen platform; the median of several starts.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_figure.h"
#include "bench/bench_process.h"
#include "core/orv_list.h"
#include "platform/base/time.h"

namespace {

namespace fs = std::filesystem;
using orlavo::bench::run;

// A run that exits with a non-zero code is returned as -1 instead of its time.
double timedMs(const std::vector<std::string>& args) {
    const auto finished = orlavo::bench::runTimed(args);
    return finished.exitCode == 0 ? finished.ms : -1;
}

void writeLanguageFile(const fs::path& path) {
    // The text starts with a byte order mark, and the loop writes each UTF-16 unit low byte first.
    // For example, 'A' (0x0041) becomes the bytes 41 00.
    const std::u16string text = u"\xFEFF[Default]\nAPP_NAME, Orlavo\nBTN_ACTION, Action\n";
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

}  // namespace

int main() {
    // The started processes inherit this environment, so both the peer and the probe run on the
    // offscreen platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char pattern[] = "/tmp/orlavo-editor-bench-XXXXXX";
    // mkdtemp fills in the XXXXXX of pattern in place, so pattern then names the created folder.
    if (mkdtemp(pattern) == nullptr) return 1;
    const fs::path folder = pattern;
    const fs::path device = folder / "dev";
    // The device is created and then the built programs are installed into it from BIN_DIR; if
    // either step fails, the bench ends before anything is timed.
    if (run({CEDEVICE, "create", device.string()}) != 0 ||
        run({CEDEVICE, "install", device.string(), "--from", BIN_DIR}) != 0) {
        std::fprintf(stderr, "cannot make the device\n");
        return 1;
    }
    const fs::path product = device / "fs" / "Program Files" / "Orlavo";
    writeLanguageFile(product / "local.dat");
    {
        // The list exists only in this block, which ends before the first start.
        orlavo::ORVList list;
        const ce::FileTime base = *ce::makeFileTime(2030, 1, 1);
        for (int i = 0; i < 1000; ++i) {
            auto item = std::make_unique<orlavo::ORVItem>();
            // Even indices are weekly and odd ones once, so there are 500 of each.
            item->occurrenceType = i % 2 == 0 ? orlavo::kWeekly : orlavo::kOnce;
            // Event i is due i hours after base.
            item->eventTime = base + static_cast<ce::FileTime>(i) * ce::kTicksPerHour;
            item->actionType = orlavo::RESTART;
            (void)list.append(std::move(item));
        }
        list.setPath(product / "storage.dat");
        if (!list.save().ok()) return 1;
    }

    std::vector<double> editor;
    std::vector<double> peer;
    // Starts alternate between the peer and the editor, seven of each; each median is the fourth
    // of seven values.
    for (int round = 0; round < 7; ++round) {
        peer.push_back(timedMs({TRIVIAL_QT}));
        editor.push_back(timedMs({START_PROBE, device.string()}));
    }
    const double ours = orlavo::bench::quantile(editor, 0.5);
    const double theirs = orlavo::bench::quantile(peer, 0.5);
    // A peer median of zero or below gives a ratio of 0.
    const double ratio = theirs > 0 ? ours / theirs : 0;
    // The goal is met only when the editor's median is above zero and the ratio is at most 2. For
    // example, 300 ms against 160 ms gives 1.875.
    orlavo::bench::printFigure({"editor: start to first painted list, 1,000 events", ours, "ms",
                                "<= 2x a plain Qt list", theirs, ratio, ours > 0 && ratio <= 2});
    fs::remove_all(folder);
    return 0;
}
