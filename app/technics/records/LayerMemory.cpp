#include "app/technics/records/LayerMemory.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <mutex>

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
// Freed memory kept for the next layer when nobody holds a stock: two chunks, so that a run of
// small layers faults nothing.
constexpr std::size_t kSpareBytes = 2 * kChunkBytes;
// Freed memory kept while a LayerMemoryStock lives: the engraving of 320,000 outlines takes about
// 110 MB, and a layer a few times that still finds most of its pages again. More than this idle
// between two Calculates would be missed by the rest of the desktop.
constexpr std::size_t kStockBytes = std::size_t{256} << 20;
// Room for a full stock of chunks and the outline tables of a few layers besides.
constexpr std::size_t kStockSlots = kStockBytes / kChunkBytes + 16;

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

struct Mapping {
    void* base = nullptr;
    std::size_t length = 0;
};

// Freed mappings with their pages still made, oldest first. The slots are made up front, as
// freeing must not allocate.
class SpareStock {
public:
    // The newest kept mapping of `length` bytes at a multiple of `alignment`, taken out; null when
    // none is. The newest, as its pages are the likeliest still in the caches.
    void* Take(std::size_t length, std::size_t alignment) noexcept {
        for (std::size_t i = count_; i-- > 0;) {
            if (kept_[i].length != length || reinterpret_cast<std::uintptr_t>(kept_[i].base) % alignment != 0) continue;
            void* base = kept_[i].base;
            Remove(i, 1);
            return base;
        }
        return nullptr;
    }

    // Keeps the mapping when the stock stays within `bound` bytes.
    bool Keep(const Mapping& mapping, std::size_t bound) noexcept {
        if (count_ == kept_.size() || bytes_ + mapping.length > bound) return false;
        kept_[count_++] = mapping;
        bytes_ += mapping.length;
        return true;
    }

    // Unmaps the oldest mappings, `bytes` of them or more (or all there are).
    void GiveBack(std::size_t bytes) noexcept {
        std::size_t count = 0;
        for (std::size_t length = 0; count < count_ && length < bytes; ++count) {
            munmap(kept_[count].base, kept_[count].length);
            length += kept_[count].length;
        }
        Remove(0, count);
    }

    std::size_t Bytes() const { return bytes_; }

private:
    void Remove(std::size_t from, std::size_t count) noexcept {
        for (std::size_t i = from; i < from + count; ++i) bytes_ -= kept_[i].length;
        for (std::size_t i = from + count; i < count_; ++i) kept_[i - count] = kept_[i];
        count_ -= count;
    }

    std::array<Mapping, kStockSlots> kept_{};
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
};

// Each chunk begins with its own count, so that freeing finds it by masking the address.
struct ChunkHead {
    std::size_t used = 0;
    std::size_t live = 0;
};
constexpr std::size_t kHeadBytes = RoundUp(sizeof(ChunkHead), kAlignment);

class LayerMemoryPool {
public:
    void* Cut(std::size_t bytes) {
        const std::size_t size = RoundUp(bytes == 0 ? 1 : bytes, kAlignment);
        std::lock_guard lock(mutex_);
        if (!current_ || current_->used + size > kChunkBytes) {
            current_ = new (TakeMapping(kChunkBytes, kChunkBytes)) ChunkHead{kHeadBytes, 0};
        }
        void* at = reinterpret_cast<std::uint8_t*>(current_) + current_->used;
        current_->used += size;
        ++current_->live;
        return at;
    }

    void FreeCut(void* memory) noexcept {
        auto* chunk = reinterpret_cast<ChunkHead*>(reinterpret_cast<std::uintptr_t>(memory) & ~(kChunkBytes - 1));
        std::lock_guard lock(mutex_);
        if (--chunk->live > 0) return;
        if (chunk == current_) {
            chunk->used = kHeadBytes;
        } else if (!stock_.Keep({chunk, kChunkBytes}, Bound())) {
            munmap(chunk, kChunkBytes);
        }
    }

    void* MapOwn(std::size_t bytes) {
        std::lock_guard lock(mutex_);
        return TakeMapping(OwnLength(bytes), OwnAlignment(bytes));
    }

    void FreeOwn(void* memory, std::size_t bytes) noexcept {
        std::lock_guard lock(mutex_);
        if (!stock_.Keep({memory, OwnLength(bytes)}, Bound())) munmap(memory, OwnLength(bytes));
    }

    void Hold() noexcept {
        std::lock_guard lock(mutex_);
        ++holders_;
    }

    void LetGo() noexcept {
        std::lock_guard lock(mutex_);
        if (--holders_ == 0 && stock_.Bytes() > kSpareBytes) stock_.GiveBack(stock_.Bytes() - kSpareBytes);
    }

private:
    std::size_t Bound() const { return holders_ > 0 ? kStockBytes : kSpareBytes; }

    // A kept mapping of the length, else a new one. Kept mappings that do not fit go back to the
    // kernel first, as many bytes as the new one takes, so that the stock never raises the peak
    // of the memory a layer maps.
    void* TakeMapping(std::size_t length, std::size_t alignment) {
        if (void* kept = stock_.Take(length, alignment)) return kept;
        stock_.GiveBack(length);
        return MapLayerMemory(length, alignment);
    }

    std::mutex mutex_;
    // The chunk being cut; a chunk left behind goes once its last array is freed.
    ChunkHead* current_ = nullptr;
    SpareStock stock_;
    // The LayerMemoryStocks alive.
    std::size_t holders_ = 0;
};

LayerMemoryPool& Pool() {
    // Never destroyed: arrays may be freed by static destructors after this file's would run.
    static LayerMemoryPool* pool = new LayerMemoryPool;
    return *pool;
}

}  // namespace

void* AllocateLayerMemory(std::size_t bytes) {
    if (bytes > kLargestCut) return Pool().MapOwn(bytes);
    return Pool().Cut(bytes);
}

void FreeLayerMemory(void* memory, std::size_t bytes) noexcept {
    if (!memory) return;
    if (bytes > kLargestCut) return Pool().FreeOwn(memory, bytes);
    Pool().FreeCut(memory);
}

LayerMemoryStock::LayerMemoryStock() { Pool().Hold(); }

LayerMemoryStock::~LayerMemoryStock() { Pool().LetGo(); }

}  // namespace technics
