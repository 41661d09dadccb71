// The slabs that imported curves are made in: slots are aligned, distinct and reused, a slab that
// fills opens the next, slabs whose slots all came back go back to the system but as many as
// the arena keeps, which the next burst fills first, and threads taking and giving at once lose
// no slot; asked, every arena gives its kept slabs back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "platform/ge/detail/SlotArena.h"

namespace {

using ge::detail::SlotArena;

TEST(SlotArenaTest, SlotsAreAlignedDistinctAndReused) {
    SlotArena arena(120);
    EXPECT_EQ(arena.SlotBytes(), 128u);
    std::vector<void*> slots;
    std::set<std::uintptr_t> seen;
    for (int i = 0; i < 1000; ++i) {
        void* slot = arena.Take();
        const auto at = reinterpret_cast<std::uintptr_t>(slot);
        EXPECT_EQ(at % 16, 0u);
        std::memset(slot, 0xA5, arena.SlotBytes());  // the whole slot is ours to write
        seen.insert(at);
        slots.push_back(slot);
    }
    EXPECT_EQ(seen.size(), slots.size());
    // Neighbouring slots do not overlap.
    for (auto a = seen.begin(), b = std::next(a); b != seen.end(); ++a, ++b) EXPECT_GE(*b - *a, arena.SlotBytes());
    arena.Give(slots[10]);
    EXPECT_EQ(arena.Take(), slots[10]);
    for (void* slot : slots) arena.Give(slot);
}

TEST(SlotArenaTest, FullSlabsOpenMoreAndEmptyOnesGoBack) {
    SlotArena arena(4096, 1);
    const std::size_t perSlab = SlotArena::kSlabBytes / 4096 - 1;
    std::vector<void*> slots;
    for (std::size_t i = 0; i < 3 * perSlab; ++i) slots.push_back(arena.Take());
    EXPECT_EQ(arena.SlabCount(), 3u);
    // A slot given back in a full slab is the next one taken.
    arena.Give(slots[5]);
    EXPECT_EQ(arena.Take(), slots[5]);
    for (void* slot : slots) arena.Give(slot);
    EXPECT_EQ(arena.SlabCount(), 1u);  // one kept for the next burst
    void* again = arena.Take();
    EXPECT_EQ(arena.SlabCount(), 1u);
    arena.Give(again);
}

TEST(SlotArenaTest, KeptSlabsServeTheNextBurstFirst) {
    SlotArena arena(4096, 4);
    const std::size_t perSlab = SlotArena::kSlabBytes / 4096 - 1;
    std::vector<void*> slots;
    for (std::size_t i = 0; i < 8 * perSlab; ++i) slots.push_back(arena.Take());
    EXPECT_EQ(arena.SlabCount(), 8u);
    for (void* slot : slots) arena.Give(slot);
    EXPECT_EQ(arena.SlabCount(), 4u);
    // The next burst fills the kept slabs before the system makes new ones.
    slots.clear();
    for (std::size_t i = 0; i < 4 * perSlab; ++i) slots.push_back(arena.Take());
    EXPECT_EQ(arena.SlabCount(), 4u);
    slots.push_back(arena.Take());
    EXPECT_EQ(arena.SlabCount(), 5u);
    for (void* slot : slots) arena.Give(slot);
    EXPECT_EQ(arena.SlabCount(), 4u);
}

TEST(SlotArenaTest, ThreadsTakeAndGiveAtOnce) {
    // One slab kept: a slab left over at the end holds a slot that never came back.
    SlotArena arena(48, 1);
    constexpr int kThreads = 4, kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&arena, t] {
            std::deque<std::uint64_t*> held;
            for (int i = 0; i < kRounds; ++i) {
                auto* slot = static_cast<std::uint64_t*>(arena.Take());
                *slot = static_cast<std::uint64_t>(t) << 32 | static_cast<std::uint32_t>(i);
                held.push_back(slot);
                if (i % 3 == 2) {
                    // Give back the oldest still held, after checking no one else wrote it.
                    std::uint64_t* oldest = held.front();
                    EXPECT_EQ(*oldest >> 32, static_cast<std::uint64_t>(t));
                    held.pop_front();
                    arena.Give(oldest);
                }
            }
            for (std::uint64_t* slot : held) {
                EXPECT_EQ(*slot >> 32, static_cast<std::uint64_t>(t));
                arena.Give(slot);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(arena.SlabCount(), 1u);
}

// Once a large job is written, the kept slabs of every arena go back to the system; the next burst
// makes new ones.
TEST(SlotArenaTest, SparesGoBackWhenAskedAndTheNextBurstMakesNewOnes) {
    SlotArena first(4096, 4), second(8192, 4);
    std::vector<void*> slots;
    for (std::size_t i = 0; i < 3 * (SlotArena::kSlabBytes / 4096 - 1); ++i) slots.push_back(first.Take());
    for (void* slot : slots) first.Give(slot);
    void* one = second.Take();
    second.Give(one);
    EXPECT_EQ(first.SlabCount(), 3u);
    EXPECT_EQ(second.SlabCount(), 1u);
    ge::detail::ReleaseSpareSlabs();
    EXPECT_EQ(first.SlabCount(), 0u);
    EXPECT_EQ(second.SlabCount(), 0u);
    void* again = first.Take();
    EXPECT_EQ(first.SlabCount(), 1u);
    std::memset(again, 0x5A, first.SlotBytes());
    first.Give(again);
}

}  // namespace
