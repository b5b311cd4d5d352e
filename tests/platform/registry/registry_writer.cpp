// Test helper: one process writing to a device's registry while others do the same.
//   registry_writer DIR ID COUNT
// Writes COUNT values of its own under HKCU "Test\Writers" and creates the keys
// "Test\Shared\K<i>" that every writer creates too, with a value of its own in each.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/store/registry.h"
#include "platform/base/text.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: registry_writer DIR ID COUNT\n");
        return 2;
    }
    const std::string id = argv[2];
    const int count = std::atoi(argv[3]);
    auto registry = ce::Registry::open(ce::DeviceRoot(argv[1]));
    if (!registry) return 1;
    const auto cu = ce::RegRoot::CurrentUser;
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        const std::u16string mine = ce::toUtf16("w" + id + "-" + std::to_string(i));
        const std::u16string shared = ce::toUtf16("Test\\Shared\\K" + std::to_string(i));
        if (!registry->setDword(cu, u"Test\\Writers", mine, n) ||
            !registry->setDword(cu, shared, ce::toUtf16("w" + id), n)) {
            std::fprintf(stderr, "write %d failed\n", i);
            return 1;
        }
    }
    return 0;
}
