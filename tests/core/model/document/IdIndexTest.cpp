// The tables' index by ID and the positions by ID of an order, against ordered maps: IDs counting
// up as a drawing hands them out, and IDs below 0 or far beyond the count as a foreign record may
// carry, mixed in one index.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "core/base/IdPositions.h"
#include "core/model/document/IdIndex.h"

namespace {

using ux::IdIndex;
using ux::IdPositions;

// A stand-in entity pointer: the index never follows it.
IUxDbEntity* Tag(LONG id) { return reinterpret_cast<IUxDbEntity*>(static_cast<std::uintptr_t>(id) * 16 + 16); }

void ExpectSame(IdIndex& index, const std::map<LONG, LONG>& model, const std::vector<LONG>& probes) {
    EXPECT_EQ(index.Size(), model.size());
    for (LONG id : probes) {
        const auto found = model.find(id);
        IdIndex::Entry* entry = index.Find(id);
        ASSERT_EQ(entry != nullptr, found != model.end()) << id;
        if (!entry) continue;
        EXPECT_EQ(entry->entity, Tag(id)) << id;
        EXPECT_EQ(entry->count, found->second) << id;
    }
}

TEST(IdIndex, FollowsAnOrderedMapThroughRandomChanges) {
    std::mt19937 random(87);
    // Mostly the next IDs of a drawing, some far away or below 0.
    const auto pick = [&](LONG next) -> LONG {
        switch (random() % 8) {
        case 0:
            return -static_cast<LONG>(random() % 1000) - 1;
        case 1:
            return static_cast<LONG>(random() % 2'000'000'000);
        case 2:
            return next + static_cast<LONG>(random() % 200'000);
        default:
            return static_cast<LONG>(random() % static_cast<std::uint32_t>(next + 1));
        }
    };
    IdIndex index;
    std::map<LONG, LONG> model;
    std::vector<LONG> probes;
    LONG next = 1;
    for (int step = 0; step < 60'000; ++step) {
        const LONG id = random() % 3 == 0 ? pick(next) : next++;
        probes.push_back(id);
        if (random() % 4 == 0) {
            index.Erase(id);
            model.erase(id);
            continue;
        }
        const auto [entry, made] = index.Emplace(id, Tag(id));
        EXPECT_EQ(made, !model.contains(id)) << id;
        ++entry->count;
        ++model[id];
    }
    ExpectSame(index, model, probes);
    index.Clear();
    ExpectSame(index, {}, probes);
}

TEST(IdIndex, AnIdKeptAsideMovesIntoTheTableWhenTheTableReachesIt) {
    IdIndex index;
    index.Emplace(100'000, Tag(100'000)).first->count = 7;  // too far for an empty index
    std::map<LONG, LONG> model{{100'000, 7}};
    std::vector<LONG> probes{100'000, 100'001, 99'999};
    for (LONG id = 1; id <= 20'000; ++id) {
        index.Emplace(id, Tag(id)).first->count = 1;
        model[id] = 1;
    }
    index.Emplace(100'001, Tag(100'001)).first->count = 1;  // the table now reaches past 100,000
    model[100'001] = 1;
    ExpectSame(index, model, probes);
    const auto [entry, made] = index.Emplace(100'000, Tag(0));
    EXPECT_FALSE(made);
    EXPECT_EQ(entry->count, 7);
    index.Erase(100'000);
    model.erase(100'000);
    ExpectSame(index, model, probes);
}

TEST(IdPositions, FindsEachIdOnceTaken) {
    const std::vector<std::vector<LONG>> lists = {
        {},
        {5, 1, 3},
        {0, 2, 2, 7},                 // a repeated ID is found at its last place
        {-4, 10, 3},                  // below 0
        {1'999'999'999, 4, 12, 900},  // far beyond the list's length
    };
    for (const auto& ids : lists) {
        IdPositions positions(ids);
        std::map<LONG, std::size_t> last;
        for (std::size_t i = 0; i < ids.size(); ++i) last[ids[i]] = i;
        for (const auto& [id, at] : last) EXPECT_EQ(positions.At(id), at) << id;
        for (LONG absent : {-1, 1, 6, 1'000'000, 2'000'000'000}) {
            if (last.contains(absent)) continue;
            EXPECT_EQ(positions.At(absent), IdPositions::kNone) << absent;
        }
        for (const auto& [id, at] : last) {
            EXPECT_EQ(positions.Take(id), at) << id;
            EXPECT_EQ(positions.Take(id), IdPositions::kNone) << id;
            EXPECT_EQ(positions.At(id), IdPositions::kNone) << id;
        }
    }
}

}  // namespace
