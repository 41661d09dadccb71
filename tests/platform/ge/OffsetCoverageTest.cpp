// Which raw offset pieces are counted covered, and which bits of them are split off as covered,
// where a ring of thin spikes is grown by far more than its tips lie apart: every tip's round
// corner then lies across those of hundreds of other tips, and only the bit between its two
// neighbours' corners stays on the offset's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ge/detail/OffsetCoverage.h"
#include "platform/ge/detail/RawOffsetPath.h"
#include "tests/platform/ge/GeTestSupport.h"

namespace {

using ge::Point2d;
using ge::detail::Primitive;
using ge::detail::PrimitiveChain;
using ge_test::kPi;

// Counter-clockwise, its corners alternately at radius 100 and 50.
PrimitiveChain SpikeRing(int sides) {
    PrimitiveChain chain;
    const auto corner = [sides](int i) {
        const double a = 2 * kPi * (i % sides) / sides, r = i % 2 == 0 ? 100.0 : 50.0;
        return Point2d(r * std::cos(a), r * std::sin(a));
    };
    for (int i = 0; i < sides; ++i) chain.pieces.push_back(Primitive::Line(corner(i), corner(i + 1)));
    chain.closed = true;
    return chain;
}

// The round corner of each tip is covered by the disks of the tips beside it but for its share of
// the grown ring's edge (the tips' spacing, widened by the ring's curvature), however many tips
// its own disk reaches over; a bit a few times wider would be crossed by the corners of as many
// more tips, and the trimming of all the bits would grow with the square of the tips that the
// distance reaches over.
TEST(OffsetCoverageTest, CrowdedTipsAreCoveredButForTheBitBetweenTheirNeighbours) {
    constexpr int kSides = 4000;
    const double spacing = 2 * kPi * 100.0 / (kSides / 2);  // from tip to tip
    const PrimitiveChain ring = SpikeRing(kSides);
    for (const double tipsPerDistance : {50.0, 250.0, 1000.0}) {
        SCOPED_TRACE("tips within the distance: " + std::to_string(tipsPerDistance));
        const double distance = tipsPerDistance * spacing, share = spacing * (100.0 + distance) / 100.0;
        const ge::detail::OffsetSettings settings{-distance, ge::OffsetCrvExtType::kFillet, 3e-8};
        ge::detail::RawOffsetPath path;
        ge::detail::BuildRawOffsetPath(ring, settings, path);
        ge::detail::CoverageWork work;
        std::vector<char> covered;
        std::vector<int> parent;
        ge::detail::MarkAndSplitCoveredPieces(ring.pieces, true, path, settings, work, covered, parent);
        int tipBits = 0;
        double widest = 0.0;
        for (size_t k = 0; k < path.pieces.size(); ++k) {
            const Primitive& piece = path.pieces[k].geom;
            if (covered[k] || !piece.isArc) continue;
            ++tipBits;
            widest = std::max(widest, piece.length());
        }
        EXPECT_EQ(tipBits, kSides / 2);
        EXPECT_LT(widest, 1.25 * share);
    }
}

}  // namespace
