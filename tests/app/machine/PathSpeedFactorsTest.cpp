// The speed factors of moves and paths where the X and Y pulse lengths differ, worked out by hand:
// a pulse rate runs a move along Y at xPulse / yPulse times the speed of one along X, and a path
// shares one factor between its corners.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "app/machine/coords/PathSpeedFactors.h"

namespace machine {
namespace {

constexpr PulseLengths kEqual{0.005, 0.005};
constexpr PulseLengths kXTwiceY{0.01, 0.005};

TEST(PathSpeedFactorsTest, AMoveNeedsThePulseRateOfItsDirection) {
    struct Case {
        const char* name;
        PulseLengths lengths;
        std::int64_t dx, dy;
        double factor;
    };
    const Case cases[] = {
        {"equal lengths, along Y", kEqual, 0, 700, 1.0},
        {"equal lengths, diagonal", kEqual, 300, -400, 1.0},
        {"along X", kXTwiceY, -500, 0, 1.0},
        {"along Y", kXTwiceY, 0, 500, 2.0},
        // 10 X and 10 Y pulses: 0.1 and 0.05 mm, 0.1118 mm for 14.14 pulses.
        {"diagonal in pulses", kXTwiceY, 10, 10, 0.01 * std::sqrt(200.0) / std::hypot(0.1, 0.05)},
        {"no length", kXTwiceY, 0, 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(MoveSpeedFactor(c.lengths, c.dx, c.dy), c.factor, 1e-12);
    }
}

TEST(PathSpeedFactorsTest, EachSideOfACornerRunsAtItsOwnFactor) {
    const std::vector<PulsePoint> square{{1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
    EXPECT_EQ(PathSpeedFactors(kXTwiceY, {0, 0}, square), (std::vector<double>{1.0, 2.0, 1.0, 2.0}));
    EXPECT_EQ(PathSpeedFactors(kEqual, {0, 0}, square), (std::vector<double>{1.0, 1.0, 1.0, 1.0}));
    // A move of no length stays with the stretch it stands in.
    EXPECT_EQ(PathSpeedFactors(kXTwiceY, {0, 0}, {{1000, 0}, {1000, 0}, {1000, 1000}}),
              (std::vector<double>{1.0, 1.0, 2.0}));
}

TEST(PathSpeedFactorsTest, ASmoothCurveSharesTheSmallestFactorOfItsMoves) {
    // A circle of 36 chords (10 degrees a turn), in millimetres r 10, as pulses.
    std::vector<PulsePoint> circle;
    for (int k = 1; k <= 36; ++k) {
        const double a = k * std::numbers::pi / 18.0;
        circle.push_back({static_cast<std::int32_t>(std::lround(10.0 * std::cos(a) / kXTwiceY.x)),
                          static_cast<std::int32_t>(std::lround(10.0 * std::sin(a) / kXTwiceY.y))});
    }
    const auto factors = PathSpeedFactors(kXTwiceY, {1000, 0}, circle);
    double smallest = 2.0;
    PulsePoint from{1000, 0};
    for (const PulsePoint& to : circle) {
        smallest = std::min(smallest, MoveSpeedFactor(kXTwiceY, to[0] - from[0], to[1] - from[1]));
        from = to;
    }
    for (double factor : factors) EXPECT_EQ(factor, smallest);
    EXPECT_LT(smallest, 1.05);
}

}  // namespace
}  // namespace machine
