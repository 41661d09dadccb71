#pragma once
// Memory for the large arrays a layer's planning makes: the x positions of its scan lines and the
// scan-line generator's outline tables.
//
// A large engraving layer holds tens of millions of x positions, made in one pass and let go
// together when the layer is written, and on a virtual machine every fresh 4 KiB page the heap
// hands out costs more than the work that fills it. So these arrays come from memory the kernel
// is asked to back with huge pages: one fault a 2 MiB page instead of 512. Small arrays are cut
// from chunks of a few MiB; a chunk is free once everything cut from it is. An array larger than
// a chunk's share is mapped on its own. Where huge pages are off, this is ordinary memory.
//
// Freed chunks and own mappings wait, pages and all, in a stock for the next layer instead of
// going back to the kernel: two chunks' worth always, so that a run of small layers faults
// nothing, and 256 MiB while a LayerMemoryStock lives, which a process type holds, so that a
// Calculate that makes its layers again finds their memory made. An array takes a kept mapping
// of its own length; one that finds none first gives back as many kept bytes as it maps anew, so
// the stock never raises the peak of the mapped memory, only keeps it between layers.
//
// Huge pages, unlike the geometry's slabs, which have their pages made in one call to spare the
// kernel's compaction: a layer's arrays are far larger than a drawing's slabs, and made in one
// call they still left the first run of a large layer a third slower than huge pages do.
//
// The price: a freed array's room in a chunk is not reused until the whole chunk is free, so an
// array kept long keeps its chunk. Safe from any thread.
#include <cstddef>
#include <new>

#include "platform/ge/detail/SlotArena.h"

namespace technics {

// Bytes of room, aligned for any scalar; throws std::bad_alloc.
void* AllocateLayerMemory(std::size_t bytes);
// Gives back what AllocateLayerMemory returned for the same byte count.
void FreeLayerMemory(void* memory, std::size_t bytes) noexcept;

// While one lives, the stock keeps up to 256 MiB of freed layer memory; when the last goes, the
// stock gives back all but the two chunks' worth it always keeps.
class LayerMemoryStock {
public:
    LayerMemoryStock();
    ~LayerMemoryStock();
    LayerMemoryStock(const LayerMemoryStock&) = delete;
    LayerMemoryStock& operator=(const LayerMemoryStock&) = delete;
};

// Arrays of layer memory. Under the sanitizers they stay on the heap, which is all the sanitizers
// follow: there an overrun or a leak of an array shows.
template <class T>
struct LayerAllocator {
    using value_type = T;

    LayerAllocator() = default;
    template <class U>
    LayerAllocator(const LayerAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        if constexpr (!ge::detail::kSlabsAvailable) return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(AllocateLayerMemory(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if constexpr (!ge::detail::kSlabsAvailable) return ::operator delete(p);
        FreeLayerMemory(p, n * sizeof(T));
    }

    template <class U>
    bool operator==(const LayerAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace technics
