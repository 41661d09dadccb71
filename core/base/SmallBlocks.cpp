#include "core/base/SmallBlocks.h"

#include "platform/ge/detail/SlotArena.h"

namespace ux {

namespace {

constexpr bool kBlocksInSlabs = ge::detail::kSlabsAvailable;

constexpr std::size_t kBlockClassBytes = 16;
constexpr std::size_t kBlockClasses = kLargestSmallBlock / kBlockClassBytes;

bool IsSlabBlock(std::size_t bytes) { return kBlocksInSlabs && bytes > 0 && bytes <= kLargestSmallBlock; }

// The arena of the size class that holds `bytes`. An arena maps no slab before its first block.
// Never destroyed: blocks may outlive every other static object.
ge::detail::SlotArena& BlockArenaFor(std::size_t bytes) {
    static ge::detail::SlotArena* const* const arenas = [] {
        auto** table = new ge::detail::SlotArena*[kBlockClasses];
        for (std::size_t i = 0; i < kBlockClasses; ++i)
            table[i] = new ge::detail::SlotArena((i + 1) * kBlockClassBytes);
        return table;
    }();
    return *arenas[(bytes - 1) / kBlockClassBytes];
}

}  // namespace

void* TakeBlock(std::size_t bytes) {
    if (!IsSlabBlock(bytes)) return ::operator new(bytes);
    return BlockArenaFor(bytes).Take();
}

void GiveBlock(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (!IsSlabBlock(bytes)) return ::operator delete(block, bytes);
    BlockArenaFor(bytes).Give(block);
}

}  // namespace ux
