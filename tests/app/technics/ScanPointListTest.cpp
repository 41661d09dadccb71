// The pairs of a scan line read back exactly as they went in, whether their values alternate and
// the list keeps only two of them, or break the pattern somewhere and it keeps them all.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "app/technics/records/ScanPointList.h"

namespace technics {
namespace {

// Comparing bit patterns tells -0.0 from 0.0 and lets a NaN match itself; == on doubles does
// neither.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Reads the list through its iterator and its index side by side, so both ways of access have to
// rebuild the same pair at each position.
void ExpectSamePairs(const ScanPointList& list, const std::vector<ScanPoint>& expected) {
    // A size mismatch returns from this helper at once, before the loop can index past the end of
    // the expected pairs.
    ASSERT_EQ(list.size(), expected.size());
    std::size_t i = 0;
    for (const ScanPoint& pair : list) {
        EXPECT_EQ(Bits(pair.x), Bits(expected[i].x)) << "x of pair " << i;
        EXPECT_EQ(Bits(pair.value), Bits(expected[i].value)) << "value of pair " << i;
        EXPECT_EQ(Bits(list[i].value), Bits(expected[i].value)) << "indexed value of pair " << i;
        ++i;
    }
    // The iterator has to stop after exactly as many pairs as size() reports; a range that ended
    // early would otherwise pass unnoticed.
    EXPECT_EQ(i, expected.size());
    if (expected.empty()) return;
    EXPECT_EQ(Bits(list.front().value), Bits(expected.front().value));
    EXPECT_EQ(Bits(list.back().x), Bits(expected.back().x));
    EXPECT_EQ(Bits(list.back().value), Bits(expected.back().value));
}

TEST(ScanPointList, ReadsBackEveryPairBitForBit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<ScanPoint> pairs;
    } cases[] = {
        {"empty", {}},
        {"one pair", {{1.0, 60.0}}},
        {"engraved stretches", {{1.0, 0.0}, {2.0, 60.0}, {3.0, 0.0}, {4.0, 60.0}, {5.0, 0.0}}},
        {"a third value late", {{1.0, 0.0}, {2.0, 60.0}, {3.0, 0.0}, {4.0, 60.0}, {5.0, 30.0}, {6.0, 60.0}}},
        {"grade levels", {{1.0, 0.0}, {2.0, -40.0}, {3.0, -255.0}, {4.0, -40.0}}},
        // -0.0 equals 0.0 but is stored apart from it; a NaN equals nothing, not even itself.
        {"a negative zero breaks the pattern", {{1.0, 0.0}, {2.0, 60.0}, {3.0, -0.0}, {4.0, 60.0}}},
        {"NaN values alternate", {{1.0, nan}, {2.0, 60.0}, {3.0, nan}, {4.0, 60.0}}},
        {"negative zero x", {{-0.0, 0.0}, {2.0, 60.0}}},
    };
    // Each case is built twice, pair by pair and from a whole vector. In "a third value late" the
    // first four values alternate 0, 60, and the fifth is 30 where 0 was due, so the pairs already
    // taken must survive the change of storage.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanPointList pushed;
        for (const ScanPoint& pair : c.pairs) pushed.push_back(pair);
        ExpectSamePairs(pushed, c.pairs);
        ExpectSamePairs(ScanPointList(c.pairs), c.pairs);
        const std::vector<ScanPoint> back = pushed.ToVector();
        ASSERT_EQ(back.size(), c.pairs.size());
        for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(Bits(back[i].value), Bits(c.pairs[i].value));
    }
}

TEST(ScanPointList, ClearedListTakesANewPattern) {
    // The third value is 5 where the pattern calls for 0, so the list has already left the
    // alternating form when it is cleared.
    ScanPointList list = {{1.0, 0.0}, {2.0, 60.0}, {3.0, 5.0}};
    list.clear();
    EXPECT_TRUE(list.empty());
    for (const ScanPoint& pair : std::vector<ScanPoint>{{1.0, 7.0}, {2.0, 8.0}, {3.0, 7.0}}) list.push_back(pair);
    ExpectSamePairs(list, {{1.0, 7.0}, {2.0, 8.0}, {3.0, 7.0}});
}

}  // namespace
}  // namespace technics
