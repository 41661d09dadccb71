#pragma once
// Objects that a drawing holds by the hundred thousand (geometry entities, their polylines and
// attribute lists) live in 2 MB slabs that the kernel may back with huge pages. From the general
// heap each took its share of fresh 4 kB pages, and an array copy of half a million entities
// spent most of its time in the page faults of those first writes.
#include <cstddef>
#include <new>
#include <type_traits>

#include "platform/ge/detail/SlotArena.h"

namespace ux {

namespace slab_detail {

// Under the sanitizers the objects stay on the heap, where a leak or a use after freeing shows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kObjectsInSlabs = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kObjectsInSlabs = false;
#else
constexpr bool kObjectsInSlabs = true;
#endif
#else
constexpr bool kObjectsInSlabs = true;
#endif

}  // namespace slab_detail

// A base of a final class T whose objects are made with new (plain or nothrow) and go back with
// delete: both go to T's own slabs. T must be final, so that every object of it is sizeof(T).
template <class T>
class SlabStored {
public:
    static void* operator new(std::size_t bytes) {
        static_assert(std::is_final_v<T>, "slab objects are all of one size");
        if (!slab_detail::kObjectsInSlabs || bytes != sizeof(T)) return ::operator new(bytes);
        return Slots().Take();
    }
    static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
        try {
            return operator new(bytes);
        } catch (...) {
            return nullptr;
        }
    }
    static void operator delete(void* object, std::size_t bytes) noexcept {
        if (!slab_detail::kObjectsInSlabs || bytes != sizeof(T)) return ::operator delete(object, bytes);
        Slots().Give(object);
    }
    // Called only when a constructor of T throws after the nothrow form gave the memory.
    static void operator delete(void* object, const std::nothrow_t&) noexcept { operator delete(object, sizeof(T)); }

private:
    // Never destroyed: objects may outlive every other static object.
    static ge::detail::SlotArena& Slots() {
        static ge::detail::SlotArena& arena = *new ge::detail::SlotArena(sizeof(T));
        return arena;
    }
};

}  // namespace ux
