#include "app/technics/records/LayerMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace technics {

namespace {

constexpr std::size_t kPage = std::size_t{4} << 10;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Two huge pages: small enough that a chunk kept by one array wastes little, large enough that a
// layer of 100 MB takes a few dozen.
constexpr std::size_t kChunkBytes = 2 * kHugePage;
// Arrays above this are mapped on their own, so a chunk never holds fewer than four.
constexpr std::size_t kLargestCut = kChunkBytes / 4;
constexpr std::size_t kAlignment = alignof(std::max_align_t);
// Freed chunks kept for the next layer instead of being unmapped.
constexpr std::size_t kSpareChunks = 2;

constexpr std::size_t RoundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) & ~(unit - 1); }

// Maps `length` bytes at a multiple of `alignment`, asking for huge pages when the length holds one.
void* MapLayerMemory(std::size_t length, std::size_t alignment) {
    void* base = ge::detail::MapAligned(length, alignment);
    if (!base) throw std::bad_alloc();
    // Advice only: without huge pages the memory is ordinary.
    if (length >= kHugePage) madvise(base, length, MADV_HUGEPAGE);
    return base;
}

// Where an array mapped on its own starts, and its length: at a huge page once it holds one, as
// the kernel gives a huge page only where one fits whole. The length is not rounded up to huge
// pages: the tail's small pages cost no measurable time, and a rounded tail added up to a huge
// page to the layer's peak memory for each table.
std::size_t OwnAlignment(std::size_t bytes) { return bytes >= kHugePage ? kHugePage : kPage; }
std::size_t OwnLength(std::size_t bytes) { return RoundUp(bytes, kPage); }

// Each chunk begins with its own count, so that freeing finds it by masking the address.
struct ChunkHead {
    std::size_t used = 0;
    std::size_t live = 0;
};
constexpr std::size_t kHeadBytes = RoundUp(sizeof(ChunkHead), kAlignment);

class ChunkPool {
public:
    // Freeing must not allocate.
    ChunkPool() { spare_.reserve(kSpareChunks); }

    void* Allocate(std::size_t bytes) {
        const std::size_t size = RoundUp(bytes == 0 ? 1 : bytes, kAlignment);
        std::lock_guard lock(mutex_);
        if (!current_ || current_->used + size > kChunkBytes) current_ = TakeChunk();
        void* at = reinterpret_cast<std::uint8_t*>(current_) + current_->used;
        current_->used += size;
        ++current_->live;
        return at;
    }

    void Free(void* memory) noexcept {
        auto* chunk = reinterpret_cast<ChunkHead*>(reinterpret_cast<std::uintptr_t>(memory) & ~(kChunkBytes - 1));
        std::lock_guard lock(mutex_);
        if (--chunk->live > 0) return;
        if (chunk == current_) {
            chunk->used = kHeadBytes;
        } else if (spare_.size() < kSpareChunks) {
            spare_.push_back(chunk);
        } else {
            munmap(chunk, kChunkBytes);
        }
    }

private:
    ChunkHead* TakeChunk() {
        if (spare_.empty()) return new (MapLayerMemory(kChunkBytes, kChunkBytes)) ChunkHead{kHeadBytes, 0};
        ChunkHead* chunk = spare_.back();
        spare_.pop_back();
        *chunk = ChunkHead{kHeadBytes, 0};
        return chunk;
    }

    std::mutex mutex_;
    // The chunk being cut; a chunk left behind goes once its last array is freed.
    ChunkHead* current_ = nullptr;
    std::vector<ChunkHead*> spare_;
};

ChunkPool& Pool() {
    // Never destroyed: arrays may be freed by static destructors after this file's would run.
    static ChunkPool* pool = new ChunkPool;
    return *pool;
}

}  // namespace

void* AllocateLayerMemory(std::size_t bytes) {
    if (bytes > kLargestCut) return MapLayerMemory(OwnLength(bytes), OwnAlignment(bytes));
    return Pool().Allocate(bytes);
}

void FreeLayerMemory(void* memory, std::size_t bytes) noexcept {
    if (!memory) return;
    if (bytes > kLargestCut) {
        munmap(memory, OwnLength(bytes));
        return;
    }
    Pool().Free(memory);
}

}  // namespace technics
