// Winding numbers counted together for many points: each must be the plain sum of the rays'
// crossings over every piece, whatever the pairs that share a search, also for points on and
// next to the pieces, at their ends, and round raw offset paths that cross themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ge/detail/BoxTree.h"
#include "platform/ge/detail/RawOffsetPath.h"
#include "platform/ge/detail/WindingCount.h"
#include "tests/platform/ge/GeTestSupport.h"

namespace {

using ge::BoundBlock2d;
using ge::Point2d;
using ge::Vector2d;
using ge::detail::BoxTree;
using ge::detail::GatherPieces;
using ge::detail::Primitive;
using ge::detail::PrimitiveChain;
using ge::detail::RawPiece;
using ge::detail::WindingCounter;
using ge::detail::WindingPair;
using ge_test::kPi;

constexpr double kCoincidence = 1e-10;

std::vector<RawPiece> AsRawPieces(const std::vector<Primitive>& geometry) {
    std::vector<RawPiece> pieces;
    for (const Primitive& piece : geometry) pieces.push_back(RawPiece{piece});
    return pieces;
}

// A 10 by 10 square with a half circle of radius 5 on its top, and a vertex mid-bottom.
std::vector<RawPiece> ArchPieces() {
    return AsRawPieces({Primitive::Line({0, 0}, {5, 0}), Primitive::Line({5, 0}, {10, 0}),
                        Primitive::Line({10, 0}, {10, 10}), Primitive::Arc({5, 10}, 5, 0, kPi),
                        Primitive::Line({0, 10}, {0, 0})});
}

// A ring between circles of radius 10 and 4, each cut into arcs, the inner one clockwise.
std::vector<RawPiece> RingOfArcs() {
    std::vector<Primitive> pieces;
    for (int k = 0; k < 5; ++k) pieces.push_back(Primitive::Arc({0, 0}, 10, k * 2 * kPi / 5, 2 * kPi / 5));
    for (int k = 0; k < 3; ++k) pieces.push_back(Primitive::Arc({0, 0}, 4, -k * 2 * kPi / 3, -2 * kPi / 3));
    return AsRawPieces(pieces);
}

// The raw offset of a closed polygon, corners as given: it crosses itself wherever the offset
// cuts corners off, and winds round the cut-off loops the other way or twice.
std::vector<RawPiece> RawOffsetOf(const std::vector<Point2d>& points, double distance, ge::OffsetCrvExtType corner) {
    PrimitiveChain chain;
    for (size_t i = 0; i + 1 < points.size(); ++i) chain.pieces.push_back(Primitive::Line(points[i], points[i + 1]));
    chain.closed = true;
    ge::detail::RawOffsetPath path;
    ge::detail::BuildRawOffsetPath(chain, {distance, corner, kCoincidence}, path);
    return path.pieces;
}

// A star of 24 spikes between radii 10 and 5, counter-clockwise.
std::vector<Point2d> StarPoints() {
    std::vector<Point2d> points;
    for (int i = 0; i < 48; ++i) {
        const double angle = 2 * kPi * i / 48, radius = i % 2 == 0 ? 10.0 : 5.0;
        points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    points.push_back(points.front());
    return points;
}

// Pairs round every piece as the trimming asks (its middle, either side), and at its start and
// on it: many close together, so that they share searches. And one that is not finite, which
// must not upset the order of the others.
std::vector<WindingPair> PairsAlong(const std::vector<RawPiece>& pieces) {
    std::vector<WindingPair> pairs;
    for (const RawPiece& raw : pieces) {
        const Primitive& piece = raw.geom;
        for (double u : {0.0, 0.25, 0.5}) {
            const Point2d p = piece.pointAt(u);
            const Vector2d left = piece.tangentAt(u).perpVector() * (4.0 * kCoincidence);
            pairs.push_back({p + left, p - left, {}});
            pairs.push_back({p, p + left * 1e6, {}});
        }
    }
    pairs.insert(pairs.begin() + pairs.size() / 2, {{ge_test::kNaN, 0.0}, {ge_test::kNaN, 0.0}, {}});
    return pairs;
}

// Both points of a pair are counted along rays the way the first one's leaves.
std::pair<int, int> PlainWindings(const std::vector<RawPiece>& pieces, const WindingPair& pair,
                                  const BoundBlock2d& extent) {
    const ge::detail::RayDirection direction = ge::detail::NearestSideDirection(pair.a, extent);
    std::pair<int, int> windings{0, 0};
    for (const RawPiece& piece : pieces) {
        windings.first += ge::detail::RayCrossings(piece.geom, pair.a, direction);
        windings.second += ge::detail::RayCrossings(piece.geom, pair.b, direction);
    }
    return windings;
}

struct CountedPairs {
    std::vector<WindingPair> pairs;
    std::vector<std::pair<int, int>> plain;
};

// Counts with the boxes' tree (or, when `everything`, with every piece offered to every group)
// and plainly.
CountedPairs CountBothWays(const std::vector<RawPiece>& pieces, std::vector<WindingPair> pairs, bool everything) {
    std::vector<BoundBlock2d> boxes;
    BoundBlock2d extent;
    for (const RawPiece& piece : pieces) {
        boxes.push_back(piece.geom.bounds().swell(kCoincidence));
        extent.extend(boxes.back());
    }
    const BoxTree tree(boxes);
    const GatherPieces gather = [&](const BoundBlock2d& box, std::vector<int>& found) {
        if (everything)
            for (int i = 0; i < static_cast<int>(pieces.size()); ++i) found.push_back(i);
        else
            tree.query(box, [&](int i) { found.push_back(i); });
    };
    WindingCounter counter;
    counter.count(pieces, boxes, extent, gather, pairs);
    CountedPairs counted{pairs, {}};
    for (const WindingPair& pair : pairs) counted.plain.push_back(PlainWindings(pieces, pair, extent));
    return counted;
}

TEST(WindingCountTest, CountsWhatEveryPieceCountsForEveryPoint) {
    const struct {
        std::string name;
        std::vector<RawPiece> pieces;
    } shapes[] = {
        {"arch", ArchPieces()},
        {"ring of arcs", RingOfArcs()},
        {"star grown round", RawOffsetOf(StarPoints(), -1.5, ge::OffsetCrvExtType::kFillet)},
        {"star grown extended", RawOffsetOf(StarPoints(), -1.5, ge::OffsetCrvExtType::kExtend)},
        {"star shrunk round", RawOffsetOf(StarPoints(), 0.8, ge::OffsetCrvExtType::kFillet)},
        {"zigzag inset", RawOffsetOf(ge_test::ZigzagBlockPoints(), -2.0, ge::OffsetCrvExtType::kChamfer)},
    };
    for (const auto& shape : shapes)
        for (bool everything : {false, true}) {
            SCOPED_TRACE(shape.name + (everything ? ", every piece offered" : ", by the tree"));
            const CountedPairs counted = CountBothWays(shape.pieces, PairsAlong(shape.pieces), everything);
            ASSERT_FALSE(counted.pairs.empty());
            int differing = 0;
            for (size_t k = 0; k < counted.pairs.size(); ++k)
                differing += counted.pairs[k].windings != counted.plain[k];
            EXPECT_EQ(differing, 0);
        }
}

// Numbers worked out by hand, for pairs asked in an order that mixes places and directions.
TEST(WindingCountTest, CountsRoundLoopsAndHoles) {
    std::vector<RawPiece> twice = RingOfArcs();
    for (const RawPiece& piece : RingOfArcs()) twice.push_back(piece);
    const CountedPairs ring =
        CountBothWays(RingOfArcs(), {{{7, 0}, {0, 7}, {}}, {{0, 0}, {11, 0}, {}}, {{-6, 1}, {2, -5}, {}}}, false);
    const CountedPairs doubled = CountBothWays(twice, {{{7, 0}, {0, 0}, {}}}, false);
    EXPECT_EQ(ring.pairs[0].windings, std::make_pair(1, 1));
    EXPECT_EQ(ring.pairs[1].windings, std::make_pair(0, 0));
    EXPECT_EQ(ring.pairs[2].windings, std::make_pair(1, 1));
    EXPECT_EQ(doubled.pairs[0].windings, std::make_pair(2, 0));
}

}  // namespace
