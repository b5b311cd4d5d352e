// The regression runner that every fuzz target also builds as, with any compiler: feeds each file
// of the folders (or the files) named on the command line to the target's entry, once, in name
// order. A finding aborts inside the entry, which fails the test.
//
// A folder that does not exist is passed over (git keeps no empty regressions folder), but the
// run fails when it found no input at all, so that a wrong path cannot pass unnoticed.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

bool runFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "input %s (%zu bytes)\n", file.c_str(), bytes.size());
    // An empty vector's data() may be null; the entry must see a valid pointer all the same.
    const std::uint8_t none = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path path(argv[i]);
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(path, ec)) {
                if (entry.is_regular_file(ec)) files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                if (!runFile(file)) return 1;
                ++inputs;
            }
        } else if (fs::exists(path, ec)) {
            if (!runFile(path)) return 1;
            ++inputs;
        }
    }
    std::printf("%zu inputs ran clean\n", inputs);
    return inputs > 0 ? 0 : 1;
}
