#include "platform/base/heap_growth.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace ce {

namespace {
constexpr std::size_t kStep = std::size_t{64} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Keeps the compiler from dropping the growing allocation with its free.
void* volatile grown = nullptr;
}  // namespace

void growHeapInLargeSteps() {
    if (mallopt(M_ARENA_MAX, 1) == 0) return;
    (void)mallopt(M_TOP_PAD, static_cast<int>(kStep));
    (void)mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kStep));
    // Blocks up to a step come from the heap rather than from a mapping of their own each.
    (void)mallopt(M_MMAP_THRESHOLD, static_cast<int>(kStep / 2));

    // Makes the heap grow by one step now, so that the step can be advised while untouched.
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    grown = std::malloc(kStep / 4);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    std::free(grown);
    grown = nullptr;
    const std::uintptr_t from = (before + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = after & ~(kHugePage - 1);
    if (to > from) (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace ce
