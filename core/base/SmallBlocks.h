#pragma once
// Blocks of up to 512 bytes carved from 2 MB slabs whose pages are made in one call, one
// list of slabs per size class of 16 bytes. A drawing holds its geometry entities, their polylines,
// points and attribute lists by the hundred thousand; from the general heap each took its share of
// fresh 4 kB pages, and an array copy of half a million entities spent most of its time in the page
// faults of those first writes. Under the sanitizers every block comes from the heap, where a leak
// or a use after freeing shows.
#include <cstddef>
#include <new>
#include <type_traits>

namespace ux {

inline constexpr std::size_t kLargestSmallBlock = 512;

// A block of at least `bytes`, aligned to 16: from the slabs up to kLargestSmallBlock, else from
// the heap. std::bad_alloc when the system has no memory. Any thread may take and give blocks.
void* TakeBlock(std::size_t bytes);
// A block that TakeBlock gave for the same `bytes`; null gives nothing back.
void GiveBlock(void* block, std::size_t bytes) noexcept;

// A base of a final class T whose objects are made with new (plain or nothrow) and go back with
// delete: they live in the slabs. T must be final, so that every object of it is sizeof(T).
template <class T>
class SlabStored {
public:
    static void* operator new(std::size_t bytes) {
        static_assert(std::is_final_v<T>, "slab objects of a class are all of one size");
        return TakeBlock(bytes);
    }
    static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
        try {
            return TakeBlock(bytes);
        } catch (...) {
            return nullptr;
        }
    }
    static void operator delete(void* object, std::size_t bytes) noexcept { GiveBlock(object, bytes); }
    // Called only when a constructor of T throws after the nothrow form gave the memory.
    static void operator delete(void* object, const std::nothrow_t&) noexcept { GiveBlock(object, sizeof(T)); }
};

// The allocator of containers whose blocks are small and many (the points of short polylines).
template <class T>
struct SlabAllocator {
    using value_type = T;

    SlabAllocator() noexcept = default;
    template <class U>
    SlabAllocator(const SlabAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(TakeBlock(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { GiveBlock(block, count * sizeof(T)); }

    template <class U>
    bool operator==(const SlabAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace ux
