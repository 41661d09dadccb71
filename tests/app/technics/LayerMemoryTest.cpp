// Arrays cut from layer memory keep their bytes to themselves whatever order they go in,
// a layer's memory is given back once the layer goes (or once a held stock goes), a held stock
// hands a layer's mappings to the next without raising the peak, and threads may cut and free
// at once.
#include "app/technics/records/LayerMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

namespace technics {
namespace {

struct Cut {
    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    std::uint8_t mark = 0;
};

Cut CutMarked(std::size_t size, std::uint8_t mark) {
    Cut cut{static_cast<std::uint8_t*>(AllocateLayerMemory(size)), size, mark};
    if (size > 0) std::memset(cut.bytes, mark, size);
    return cut;
}

// Whether every byte still holds its mark; then frees it.
bool KeptAndFreed(const Cut& cut) {
    // Compared in one call: a byte loop took seconds under the thread sanitizer.
    const std::vector<std::uint8_t> marked(cut.size, cut.mark);
    const bool kept = cut.size == 0 || std::memcmp(cut.bytes, marked.data(), cut.size) == 0;
    FreeLayerMemory(cut.bytes, cut.size);
    return kept;
}

// Sizes around every edge the memory has: nothing, odd sizes, a chunk's largest share, and just
// above it and beyond a huge page, which are mapped on their own.
constexpr std::size_t kSizes[] = {0, 1, 7, 16, 100, 10'000, 1u << 20, (1u << 20) + 8, (5u << 20) + 24};

TEST(LayerMemoryTest, ArraysKeepTheirBytesWhateverTheOrderOfFreeing) {
    std::mt19937 random(7);
    std::vector<Cut> cuts;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 50; ++i) {
            const std::size_t size = kSizes[random() % std::size(kSizes)];
            cuts.push_back(CutMarked(size, static_cast<std::uint8_t>(cuts.size() * 31 + 1)));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(cuts.back().bytes) % alignof(std::max_align_t), 0U) << size;
        }
        // Every third goes, so that new arrays come among arrays still held.
        std::shuffle(cuts.begin(), cuts.end(), random);
        const auto kept = cuts.begin() + static_cast<std::ptrdiff_t>(cuts.size() * 2 / 3);
        for (auto it = kept; it != cuts.end(); ++it) ASSERT_TRUE(KeptAndFreed(*it)) << it->size;
        cuts.erase(kept, cuts.end());
    }
    for (const Cut& cut : cuts) EXPECT_TRUE(KeptAndFreed(cut)) << cut.size;
}

// The process's mapped size in pages (/proc/self/statm).
std::size_t MappedPages() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages;
}

TEST(LayerMemoryTest, ALayerGivesItsMemoryBackWhenItGoes) {
    constexpr std::size_t kArray = 10'000, kLayer = std::size_t{64} << 20;
    const std::size_t before = MappedPages();
    for (int layer = 0; layer < 30; ++layer) {
        std::vector<Cut> cuts;
        for (std::size_t made = 0; made < kLayer; made += kArray) cuts.push_back({nullptr, kArray, 0});
        // and the tables of its outlines
        cuts.push_back({nullptr, std::size_t{8} << 20, 0});
        cuts.push_back({nullptr, (std::size_t{1} << 20) + 100, 0});
        for (Cut& cut : cuts) cut.bytes = static_cast<std::uint8_t*>(AllocateLayerMemory(cut.size));
        // Freed from the middle out, not in the order cut.
        std::stable_partition(cuts.begin(), cuts.end(), [&](const Cut& cut) { return (&cut - cuts.data()) % 2 == 0; });
        for (const Cut& cut : cuts) FreeLayerMemory(cut.bytes, cut.size);
    }
    // Thirty layers that kept their memory would hold 1.9 GB; a few spare chunks may stay.
    const std::size_t grown = (MappedPages() - std::min(MappedPages(), before)) * 4096;
    EXPECT_LT(grown, kLayer);
}

// While a stock is held, a freed array of its own mapping comes back for the next array of its
// size, where it was and with its pages still made: the bytes written before are still there.
TEST(LayerMemoryTest, AHeldStockHandsAnArrayItsPagesAgain) {
    LayerMemoryStock stock;
    for (const std::size_t size : {(std::size_t{1} << 20) + 8, (std::size_t{5} << 20) + 24}) {
        const Cut first = CutMarked(size, 0x5A);
        FreeLayerMemory(first.bytes, size);
        const Cut again{static_cast<std::uint8_t*>(AllocateLayerMemory(size)), size, 0x5A};
        EXPECT_EQ(again.bytes, first.bytes) << size;
        EXPECT_TRUE(KeptAndFreed(again)) << size;
    }
}

// Layers whose own arrays change size under a held stock: what the stock keeps makes room for
// what a layer maps anew, so the mapped memory never passes the first layer's, and once the
// stock goes the layers' memory goes too.
TEST(LayerMemoryTest, AHeldStockNeverRaisesThePeak) {
    constexpr std::size_t kArray = 10'000, kCuts = (std::size_t{64} << 20) / kArray, kMiB = std::size_t{1} << 20;
    // Each layer's tables add up to about 25 MiB, so that a stock that kept the last sizes shows.
    const std::size_t tables[2][2] = {{24 * kMiB, kMiB + 100}, {16 * kMiB, 9 * kMiB + 100}};
    std::vector<Cut> cuts;
    cuts.reserve(kCuts + 2);
    const std::size_t before = MappedPages();
    std::size_t firstPeak = 0, peak = 0;
    {
        LayerMemoryStock stock;
        for (int layer = 0; layer < 30; ++layer) {
            cuts.assign(kCuts, {nullptr, kArray, 0});
            for (const std::size_t size : tables[layer % 2]) cuts.push_back({nullptr, size, 0});
            for (Cut& cut : cuts) cut.bytes = static_cast<std::uint8_t*>(AllocateLayerMemory(cut.size));
            peak = std::max(peak, MappedPages());
            if (layer == 0) firstPeak = peak;
            for (const Cut& cut : cuts) FreeLayerMemory(cut.bytes, cut.size);
        }
    }
    // A few MiB for what the checks themselves take.
    EXPECT_LT((peak - firstPeak) * 4096, 4 * kMiB);
    EXPECT_LT((MappedPages() - std::min(MappedPages(), before)) * 4096, 64 * kMiB);
}

// Layers are made on a worker thread and let go on another, while a third makes its own.
TEST(LayerMemoryTest, ThreadsCutAndFreeAtOnce) {
    constexpr int kThreads = 4, kArrays = 3000;
    std::vector<std::vector<Cut>> made(kThreads);
    std::vector<int> damaged(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &made, &damaged] {
            std::mt19937 random(static_cast<unsigned>(t));
            std::vector<Cut> held;
            for (int i = 0; i < kArrays; ++i) {
                held.push_back(CutMarked(kSizes[random() % 6], static_cast<std::uint8_t>(t * 50 + i)));
                if (random() % 3 == 0) {
                    const std::size_t at = random() % held.size();
                    damaged[t] += KeptAndFreed(held[at]) ? 0 : 1;
                    held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
                }
            }
            made[t] = std::move(held);
        });
    }
    for (std::thread& thread : threads) thread.join();
    threads.clear();
    // Each thread now lets go of another's arrays.
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &made, &damaged] {
            for (const Cut& cut : made[(t + 1) % kThreads]) damaged[t] += KeptAndFreed(cut) ? 0 : 1;
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(damaged[t], 0) << t;
}

}  // namespace
}  // namespace technics
