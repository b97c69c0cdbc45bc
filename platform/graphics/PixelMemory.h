#pragma once
// Memory for pixels. A window's surface and the copies a backend presents are touched a
// few rows at a time, each row on another page: on small pages every row of a repainted
// strip costs a page walk, which under virtualisation outweighs the drawing itself. Large
// buffers therefore sit on huge pages where the system offers them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace detail {

void* AllocatePixels(std::size_t bytes);
void FreePixels(void* p, std::size_t bytes);

template <class T> struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U> PixelAllocator(const PixelAllocator<U>&) { }
    T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixels(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { FreePixels(p, n * sizeof(T)); }
    template <class U> bool operator==(const PixelAllocator<U>&) const { return true; }
};

}  // namespace detail

using TPixelBytes = std::vector<uint8_t, detail::PixelAllocator<uint8_t>>;
