#pragma once
// Slots of one size carved from 2 MB slabs whose pages are made in one call. A drawing of
// thousands of imported texts makes close to a million cubic spans; from the general heap each
// took its share of fresh 4 kB pages, and the page faults of those first writes cost as much as
// building the spans. A slab takes one call where the heap took 512 faults.
//
// Any thread may take and give back slots (one lock). A slab whose slots are all given back is
// kept for the next burst, up to a number of empty slabs fixed per arena; beyond that it goes
// back to the system. A drawing closed and the next one opened then take their slots from pages
// already made: making them all again cost a large drawing more than reading it.
#include <cstddef>
#include <mutex>
#include <new>

namespace ge::detail {

// The sanitizers follow blocks of the heap only: under them objects stay on the heap, where a
// leak or a use after freeing shows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSlabsAvailable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kSlabsAvailable = false;
#else
inline constexpr bool kSlabsAvailable = true;
#endif
#else
inline constexpr bool kSlabsAvailable = true;
#endif

// `length` bytes of fresh private memory at a multiple of `alignment` (a power of two, at least
// a page); null when the system has none. munmap gives it back.
void* MapAligned(std::size_t length, std::size_t alignment);

class SlotArena {
public:
    static constexpr std::size_t kSlabBytes = std::size_t{2} << 20;
    // Empty slabs an arena keeps by default: 128 MB of one slot size, the entities of a drawing
    // of some 700,000 lines. An arena never keeps more than it once held in use.
    static constexpr std::size_t kKeptSlabs = 64;

    // Slots of `slotBytes` (rounded up to 16), at most a slab's worth less its header; at most
    // `keptSlabs` empty slabs kept for the next burst.
    explicit SlotArena(std::size_t slotBytes, std::size_t keptSlabs = kKeptSlabs);
    ~SlotArena();
    SlotArena(const SlotArena&) = delete;
    SlotArena& operator=(const SlotArena&) = delete;

    // A slot of at least slotBytes, aligned to 16; std::bad_alloc when the system has no memory.
    void* Take();
    // A slot Take gave, back to its slab.
    void Give(void* slot) noexcept;

    std::size_t SlotBytes() const { return slotBytes_; }
    // Slabs held now (the kept empty ones included), for tests.
    std::size_t SlabCount() const;
    // Gives the kept empty slabs back to the system.
    void ReleaseSpares();

private:
    struct Slab;
    Slab* NewSlab();
    void Open(Slab* slab);
    void Close(Slab* slab);
    void Release(Slab* slab);

    const std::size_t slotBytes_;
    const std::size_t slotsPerSlab_;
    const std::size_t keptSlabs_;
    mutable std::mutex mutex_;
    Slab* open_ = nullptr;   // slabs with a free slot; the first is used first
    Slab* spare_ = nullptr;  // empty slabs kept back, linked by next
    std::size_t spares_ = 0;
    std::size_t slabs_ = 0;
};

// Every arena's kept empty slabs back to the system: once a large job is written, what its
// items took is not kept for a burst that may never come.
void ReleaseSpareSlabs();

// The arena of one class's objects, made at its first use and never destroyed: objects may
// outlive every other static object.
template <class T>
SlotArena& ArenaOf() {
    static SlotArena& arena = *new SlotArena(sizeof(T));
    return arena;
}

// The class-level operator new and delete of a class whose objects made one by one live in slabs
// of their own (ArenaOf<T>): a block of exactly sizeof(T) from the arena, any other size (a
// derived class) and every block under the sanitizers from the heap.
template <class T>
void* TakeObjectSlot(std::size_t bytes) {
    if (!kSlabsAvailable || bytes != sizeof(T)) return ::operator new(bytes);
    return ArenaOf<T>().Take();
}

template <class T>
void GiveObjectSlot(void* object, std::size_t bytes) noexcept {
    if (!kSlabsAvailable || bytes != sizeof(T)) return ::operator delete(object, bytes);
    ArenaOf<T>().Give(object);
}

}  // namespace ge::detail
