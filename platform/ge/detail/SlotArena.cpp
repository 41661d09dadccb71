#include "platform/ge/detail/SlotArena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace ge::detail {

void* MapAligned(std::size_t length, std::size_t alignment) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t span = length + alignment - page;
    void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (begin + alignment - 1) & ~(alignment - 1);
    if (aligned > begin) ::munmap(mapped, aligned - begin);
    const std::uintptr_t tail = aligned + length;
    if (begin + span > tail) ::munmap(reinterpret_cast<void*>(tail), begin + span - tail);
    return reinterpret_cast<void*>(aligned);
}

namespace {

constexpr std::size_t kSlotAlignment = 16;

std::size_t RoundedSlot(std::size_t bytes) {
    const std::size_t atLeast = bytes < kSlotAlignment ? kSlotAlignment : bytes;
    return (atLeast + kSlotAlignment - 1) / kSlotAlignment * kSlotAlignment;
}

// A region of kSlabBytes aligned to its size, so that a slot finds its slab by rounding down,
// its pages made at once. Null when the system has no memory.
//
// Huge pages are not asked for: on a machine whose memory is in use the kernel compacts memory to
// find 2 MB for each slab while the process waits, and an array copy of half a million entities
// spent close to half its time there. Pages made in one call cost no fault each either.
void* MapAlignedSlab() {
    void* slab = MapAligned(SlotArena::kSlabBytes, SlotArena::kSlabBytes);
#ifdef MADV_POPULATE_WRITE
    if (slab) ::madvise(slab, SlotArena::kSlabBytes, MADV_POPULATE_WRITE);  // advice only: faults make them as well
#endif
    return slab;
}

}  // namespace

// The header at the start of each slab; the slots follow it.
struct SlotArena::Slab {
    Slab* previous = nullptr;  // in the open list
    Slab* next = nullptr;
    void* freed = nullptr;  // slots given back, each holding the next one's address
    std::size_t fresh = 0;  // slots never handed out start here
    std::size_t live = 0;
    bool open = false;
};

namespace {

constexpr std::size_t kHeaderBytes = (sizeof(void*) * 6 + kSlotAlignment - 1) / kSlotAlignment * kSlotAlignment;

// The arenas alive, for ReleaseSpareSlabs; never destroyed, as the arenas of classes are not.
struct LiveArenas {
    std::mutex mutex;
    std::vector<SlotArena*> arenas;
};

LiveArenas& Arenas() {
    static LiveArenas& live = *new LiveArenas;
    return live;
}

}  // namespace

SlotArena::SlotArena(std::size_t slotBytes, std::size_t keptSlabs)
    : slotBytes_(RoundedSlot(slotBytes)), slotsPerSlab_((kSlabBytes - kHeaderBytes) / slotBytes_),
      keptSlabs_(keptSlabs) {
    static_assert(sizeof(Slab) <= kHeaderBytes);
    LiveArenas& live = Arenas();
    std::lock_guard lock(live.mutex);
    live.arenas.push_back(this);
}

void ReleaseSpareSlabs() {
    LiveArenas& live = Arenas();
    std::lock_guard lock(live.mutex);
    for (SlotArena* arena : live.arenas) arena->ReleaseSpares();
}

void SlotArena::ReleaseSpares() {
    std::lock_guard lock(mutex_);
    while (spare_) {
        Slab* slab = spare_;
        spare_ = slab->next;
        ::munmap(slab, kSlabBytes);
        --spares_;
        --slabs_;
    }
}

SlotArena::~SlotArena() {
    {
        LiveArenas& live = Arenas();
        std::lock_guard lock(live.mutex);
        std::erase(live.arenas, this);
    }
    while (open_) {
        Slab* slab = open_;
        Close(slab);
        ::munmap(slab, kSlabBytes);
    }
    while (spare_) {
        Slab* slab = spare_;
        spare_ = slab->next;
        ::munmap(slab, kSlabBytes);
    }
}

std::size_t SlotArena::SlabCount() const {
    std::lock_guard lock(mutex_);
    return slabs_;
}

void* SlotArena::Take() {
    std::lock_guard lock(mutex_);
    if (!open_) Open(NewSlab());
    Slab* slab = open_;
    void* slot = nullptr;
    if (slab->freed) {
        slot = slab->freed;
        slab->freed = *static_cast<void**>(slot);
    } else {
        slot = reinterpret_cast<char*>(slab) + kHeaderBytes + slab->fresh * slotBytes_;
        ++slab->fresh;
    }
    ++slab->live;
    if (!slab->freed && slab->fresh == slotsPerSlab_) Close(slab);
    return slot;
}

void SlotArena::Give(void* slot) noexcept {
    if (!slot) return;
    std::lock_guard lock(mutex_);
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(slot) & ~(kSlabBytes - 1));
    *static_cast<void**>(slot) = slab->freed;
    slab->freed = slot;
    --slab->live;
    if (slab->live == 0) return Release(slab);
    if (!slab->open) Open(slab);
}

SlotArena::Slab* SlotArena::NewSlab() {
    if (spare_) {
        Slab* slab = spare_;
        spare_ = slab->next;
        --spares_;
        return new (slab) Slab;
    }
    void* memory = MapAlignedSlab();
    if (!memory) throw std::bad_alloc();
    ++slabs_;
    return new (memory) Slab;
}

void SlotArena::Open(Slab* slab) {
    slab->open = true;
    slab->previous = nullptr;
    slab->next = open_;
    if (open_) open_->previous = slab;
    open_ = slab;
}

void SlotArena::Close(Slab* slab) {
    slab->open = false;
    if (slab->previous)
        slab->previous->next = slab->next;
    else
        open_ = slab->next;
    if (slab->next) slab->next->previous = slab->previous;
    slab->previous = slab->next = nullptr;
}

// An empty slab: kept among the spares while they are few enough, else returned to the system.
void SlotArena::Release(Slab* slab) {
    if (slab->open) Close(slab);
    if (spares_ < keptSlabs_) {
        Slab* const spare = new (slab) Slab;
        spare->next = spare_;
        spare_ = spare;
        ++spares_;
        return;
    }
    ::munmap(slab, kSlabBytes);
    --slabs_;
}

}  // namespace ge::detail
