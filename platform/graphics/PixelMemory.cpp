#include "platform/graphics/PixelMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace detail {

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Below this a buffer spans few pages, and rounding it up would waste more than it saves.
constexpr std::size_t kHugeFrom = std::size_t(1) << 20;

std::size_t Rounded(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
}  // namespace

void* AllocatePixels(std::size_t bytes)
{
    if (bytes < kHugeFrom) return ::operator new(bytes);
    void* p = std::aligned_alloc(kHugePage, Rounded(bytes));
    if (!p) throw std::bad_alloc();
    // Advice only: without transparent huge pages the buffer is an ordinary one.
    ::madvise(p, Rounded(bytes), MADV_HUGEPAGE);
    return p;
}

void FreePixels(void* p, std::size_t bytes)
{
    if (bytes < kHugeFrom)
        ::operator delete(p);
    else
        std::free(p);
}

}  // namespace detail
